"use strict";
// web/serve.js against a small site: a table of raw requests (malformed ones among them, which
// must not stop the server), compression and revalidation, a file changed under a running
// server, links out of the root, and the command line's failures.
//
// node serve.test.js
const assert = require("node:assert/strict");
const childProcess = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { test, before, after } = require("node:test");
const { serve } = require("../../web/serve.js");

const SERVE = path.join(__dirname, "../../web/serve.js");
const PAGE = "<!doctype html><title>page</title>" + "text that compresses well ".repeat(100);
let site, outside, server, port;

before(async () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), "serve-test-"));
  site = path.join(top, "site");
  outside = path.join(top, "secret.txt");
  fs.mkdirSync(path.join(site, "sub"), { recursive: true });
  fs.writeFileSync(path.join(site, "index.html"), PAGE);
  fs.writeFileSync(path.join(site, "tessolin.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  fs.writeFileSync(path.join(site, "sub", "a b.js"), "let x = 1;\n");
  fs.writeFileSync(outside, "not for the web\n");
  fs.symlinkSync(outside, path.join(site, "out.txt"));
  fs.symlinkSync(top, path.join(site, "up"));
  fs.symlinkSync(path.join(site, "index.html"), path.join(site, "alias.html"));
  server = await serve(site, 0);
  port = server.address().port;
});

after(() => new Promise((resolve) => server.close(resolve)));

// Sends `text` as it stands on a new connection; resolves to the status and the headers.
function raw(text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1", () => socket.write(text));
    const chunks = [];
    socket.on("data", (chunk) => chunks.push(chunk));
    socket.on("error", reject);
    socket.on("end", () => {
      const answer = Buffer.concat(chunks).toString("latin1");
      const [head] = answer.split("\r\n\r\n");
      const [statusLine, ...lines] = head.split("\r\n");
      const headers = Object.fromEntries(lines.map((line) => {
        const colon = line.indexOf(":");
        return [line.slice(0, colon).toLowerCase(), line.slice(colon + 1).trim()];
      }));
      resolve({ status: Number(statusLine.split(" ")[1]), headers, body: answer.slice(head.length + 4) });
    });
  });
}

function request(method, target, headers = {}) {
  const lines = [`${method} ${target} HTTP/1.1`, "Host: 127.0.0.1", "Connection: close",
    ...Object.entries(headers).map(([name, value]) => `${name}: ${value}`)];
  return raw(lines.join("\r\n") + "\r\n\r\n");
}

test("each request gets its status, and none stops the server", async () => {
  const cases = [
    ["GET", "/", 200],
    ["GET", "/index.html", 200],
    ["HEAD", "/index.html", 200],
    ["GET", "/sub/a%20b.js", 200],
    ["GET", "/index.html?v=2", 200],
    ["GET", "/alias.html", 200],          // a link that stays inside the root
    ["GET", "/missing.js", 404],
    ["GET", "/sub", 404],                 // a folder is not a file
    ["GET", "/out.txt", 404],             // a link out of the root
    ["GET", "/up/secret.txt", 404],       // a linked folder out of the root
    ["GET", "/../secret.txt", 404],
    ["GET", "/%2e%2e/secret.txt", 404],
    ["GET", "/%", 400],
    ["GET", "/%ff", 400],
    ["GET", "/%E0%A4%A", 400],
    ["GET", "/%00", 400],
    ["GET", "http://[", 400],
    ["POST", "/index.html", 405],
    ["PUT", "/index.html", 405],
    ["DELETE", "/", 405],
    ["OPTIONS", "*", 405],
  ];
  for (const [method, target, status] of cases) {
    const answer = await request(method, target);
    assert.equal(answer.status, status, `${method} ${target}`);
    if (status === 405) assert.equal(answer.headers.allow, "GET, HEAD");
  }
  assert.equal((await raw("NOT A REQUEST\r\n\r\n")).status, 400, "a line that is no request");
  assert.equal((await request("GET", "/")).status, 200, "the server still answers");
});

test("the body is brotli or gzip as accepted, and revalidates with a 304", async () => {
  const cases = [
    ["br, gzip, deflate", "br", (body) => zlib.brotliDecompressSync(body)],
    ["gzip", "gzip", (body) => zlib.gunzipSync(body)],
    ["br;q=0, gzip", "gzip", (body) => zlib.gunzipSync(body)],
    ["gzip;q=0.5, br;q=0.1", "gzip", (body) => zlib.gunzipSync(body)],  // the higher weight, not the smaller body
    ["identity;q=0, gzip;q=0.2", "gzip", (body) => zlib.gunzipSync(body)],
    ["br;q=0.3, identity", undefined, (body) => body],
    ["", undefined, (body) => body],
  ];
  const tags = new Set();
  for (const [accept, encoding, decode] of cases) {
    const response = await fetch(`http://127.0.0.1:${port}/index.html`, { headers: { "Accept-Encoding": accept } });
    // fetch undoes the encoding itself; compare what it decoded, and the encoding named.
    assert.equal(response.headers.get("content-encoding") ?? undefined, encoding, accept);
    assert.equal(await response.text(), PAGE, accept);
    const tag = response.headers.get("etag");
    tags.add(tag);
    const again = await request("GET", "/index.html", { "Accept-Encoding": accept, "If-None-Match": tag });
    assert.equal(again.status, 304, `revalidating ${accept}`);
    const stale = await request("GET", "/index.html", { "Accept-Encoding": accept, "If-None-Match": '"old"' });
    assert.equal(stale.status, 200, `an old tag, ${accept}`);
    decode(Buffer.from(stale.body, "latin1"));
  }
  assert.equal(tags.size, 3, "each encoding has its own tag");
  const modified = (await request("HEAD", "/index.html")).headers["last-modified"];
  assert.equal((await request("GET", "/index.html", { "If-Modified-Since": modified })).status, 304);
  const dates = [
    [new Date(Date.parse(modified) + 3600e3).toUTCString(), 304],  // later than the file
    [new Date(Date.parse(modified) - 3600e3).toUTCString(), 200],
    ["not a date", 200],
  ];
  for (const [since, status] of dates) {
    assert.equal((await request("GET", "/index.html", { "If-Modified-Since": since })).status, status, since);
  }
  const wasm = await request("HEAD", "/tessolin.wasm");
  assert.equal(wasm.headers["content-type"], "application/wasm");
});

test("a compressed copy beside a file is sent only while it holds the file", async () => {
  const file = path.join(site, "big.data");
  const text = "the file itself\n".repeat(50);
  fs.writeFileSync(file, text);
  // Copies at the lowest settings, whose bytes differ from what the server would make.
  const copies = {
    br: zlib.brotliCompressSync(text, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 0 } }),
    gzip: zlib.gzipSync(text, { level: 1 }),
  };
  fs.writeFileSync(`${file}.br`, copies.br);
  fs.writeFileSync(`${file}.gz`, copies.gzip);
  for (const accept of ["br", "gzip"]) {
    const answer = await request("GET", "/big.data", { "Accept-Encoding": accept });
    assert.equal(answer.body, copies[accept].toString("latin1"), `${accept}: the copy is sent`);
  }
  // A copy of other content, even a newer one (left from another build), is not sent.
  fs.writeFileSync(file, "the file rebuilt\n");
  fs.writeFileSync(`${file}.gz`, zlib.gzipSync("the copy of an older build\n"));
  fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync("the copy of an older build\n"));
  const later = new Date(Date.now() + 10000);
  fs.utimesSync(`${file}.gz`, later, later);
  fs.utimesSync(`${file}.br`, later, later);
  for (const accept of ["br", "gzip"]) {
    const response = await fetch(`http://127.0.0.1:${port}/big.data`, { headers: { "Accept-Encoding": accept } });
    assert.equal(await response.text(), "the file rebuilt\n", `${accept}: a copy of other content is not sent`);
  }
});

test("a request that refuses every encoding gets 406", async () => {
  const cases = [
    ["identity;q=0", 406],
    ["*;q=0", 406],
    ["br;q=0, gzip;q=0, identity;q=0", 406],
    ["*;q=0, identity", 200],
    ["*;q=0, gzip;q=0.1", 200],
  ];
  for (const [accept, status] of cases) {
    assert.equal((await request("GET", "/index.html", { "Accept-Encoding": accept })).status, status, accept);
  }
});

test("an edit that keeps the file's size and time gets a new tag and is served", async () => {
  const file = path.join(site, "same.js");
  fs.writeFileSync(file, "let build = 1;\n");
  const time = new Date(Date.now() - 60000);
  fs.utimesSync(file, time, time);
  const first = await request("GET", "/same.js");
  fs.writeFileSync(file, "let build = 2;\n");
  fs.utimesSync(file, time, time);
  const second = await request("GET", "/same.js");
  assert.equal(second.body, "let build = 2;\n");
  assert.notEqual(second.headers.etag, first.headers.etag);
  assert.equal((await request("GET", "/same.js", { "If-None-Match": first.headers.etag })).status, 200);
});

test("compressing a large file does not hold up other requests", async () => {
  // A megabyte of text with little repetition: brotli's best quality takes a second or more.
  let state = 1;
  const words = [];
  for (let k = 0; k < 150000; ++k) {
    state = (state * 1103515245 + 12345) % 2147483648;
    words.push(state.toString(36));
  }
  fs.writeFileSync(path.join(site, "large.js"), words.join(" ").slice(0, 1 << 20));
  const order = [];
  const large = request("GET", "/large.js", { "Accept-Encoding": "br" }).then(() => order.push("large"));
  await new Promise((resolve) => setTimeout(resolve, 50));
  const started = Date.now();
  await request("GET", "/tessolin.wasm").then(() => order.push("small"));
  const waited = Date.now() - started;
  await large;
  assert.deepEqual(order, ["small", "large"], `the small file waited ${waited} ms`);
});

test("a file changed under the running server is served new, in every encoding", async () => {
  const file = path.join(site, "sub", "a b.js");
  const first = await fetch(`http://127.0.0.1:${port}/sub/a%20b.js`, { headers: { "Accept-Encoding": "gzip" } });
  await first.text();
  fs.writeFileSync(file, "let x = 2; // a new build\n");
  fs.utimesSync(file, new Date(), new Date(Date.now() + 5000));
  for (const accept of ["br", "gzip", ""]) {
    const response = await fetch(`http://127.0.0.1:${port}/sub/a%20b.js`, { headers: { "Accept-Encoding": accept } });
    assert.equal(await response.text(), "let x = 2; // a new build\n", accept || "identity");
    if (accept === "gzip") assert.notEqual(response.headers.get("etag"), first.headers.get("etag"));
  }
  const revalidated = await request("GET", "/sub/a%20b.js", { "Accept-Encoding": "gzip", "If-None-Match": first.headers.get("etag") });
  assert.equal(revalidated.status, 200, "the old tag no longer matches");
});

test("the command line fails with one clear line and status 2", async () => {
  const busy = String(port);
  const cases = [
    [["--root", site, "--port", "70000"], /bad port "70000"/],
    [["--root", site, "--port", "eighty"], /bad port "eighty"/],
    [["--root", site, "--port", busy], /cannot listen on port \d+: it is in use/],
    [["--root", path.join(site, "nowhere"), "--port", "0"], /no folder to serve at/],
    [["--root", path.join(site, "index.html"), "--port", "0"], /no folder to serve at/],
    // Once served the current folder on 8080.
    [["--root", site, "--port"], /--port needs a value/],
    [["--port", "0", "--root"], /--root needs a value/],
    // Once answered 404 to everything; every readable file would be a request away.
    [["--root", "/", "--port", "0"], /will not serve the whole file system/],
  ];
  for (const [args, message] of cases) {
    const run = childProcess.spawnSync(process.execPath, [SERVE, ...args], { encoding: "utf8", timeout: 10000 });
    assert.equal(run.status, 2, args.join(" "));
    const lines = run.stderr.trim().split("\n");
    assert.equal(lines.length, 1, `one line for ${args.join(" ")}: ${run.stderr}`);
    assert.match(lines[0], message);
  }
});
