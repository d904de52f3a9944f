#!/usr/bin/env node
// Serves the built page on 127.0.0.1: the right types for wasm and the manifest, brotli, gzip or
// the file as it is, whichever Accept-Encoding weighs highest (406 when it refuses all three);
// a compressed body is the copy compress.js wrote beside the file (FILE.br or FILE.gz) when that
// holds the file's bytes, else one made here off the main thread. An ETag from the content and
// Last-Modified on every file let the browser and the service worker revalidate with a 304
// instead of fetching again ("no-cache": always asked, rarely sent). Only GET and HEAD, only
// regular files inside the root (a symlink is followed only when it stays inside); a request
// that cannot be read gets 400. A Range request gets that part of the file's own bytes (206), so
// that a download cut off can continue.
// Usage: node serve.js --root DIR [--port N]; port 0 picks a free one. Prints the address. The
// root may not be the file system's own.
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { promisify } = require("util");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".webp": "image/webp",
  ".mp3": "audio/mpeg",
  ".ico": "image/x-icon",
  ".svg": "image/svg+xml",
};

// Above this size brotli's best quality takes seconds, so a copy made here uses a faster one.
const LARGE_FILE = 1 << 20;

const brotliCompress = promisify(zlib.brotliCompress);
const brotliDecompress = promisify(zlib.brotliDecompress);
const gzip = promisify(zlib.gzip);
const gunzip = promisify(zlib.gunzip);

// Each compressed encoding the server offers, smallest body first: the suffix of its copy beside
// the file, how the server makes one itself and how it reads one back (at most `limit` bytes).
// zlib's asynchronous calls run on its thread pool, so other requests are answered meanwhile.
const ENCODINGS = [
  ["br", ".br", (bytes) => brotliCompress(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: bytes.length > LARGE_FILE ? 5 : zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }),
  (bytes, limit) => brotliDecompress(bytes, { maxOutputLength: limit })],
  ["gzip", ".gz", (bytes) => gzip(bytes, { level: 9 }), (bytes, limit) => gunzip(bytes, { maxOutputLength: limit })],
];

// The encoding to send for a request's Accept-Encoding: of br, gzip and identity the one it
// weighs highest, ties going to the smaller body; null when it refuses all three. "*" stands
// for every coding it does not name; identity, when neither names it, comes after any weight
// (weights have three decimals at most).
function chosenEncoding(header) {
  if (header === undefined) return "identity";
  const weights = new Map();
  for (const part of header.split(",")) {
    const [name, ...params] = part.split(";").map((text) => text.trim().toLowerCase());
    const weight = params.find((param) => /^q\s*=/.test(param));
    if (name) weights.set(name, weight === undefined ? 1 : Number(weight.replace(/^q\s*=\s*/, "")));
  }
  const weightOf = (name) => weights.get(name) ?? weights.get("*") ?? (name === "identity" ? 0.0001 : 0);
  let chosen = null;
  for (const name of ["br", "gzip", "identity"]) {
    if (weightOf(name) > 0 && (chosen === null || weightOf(name) > weightOf(chosen))) chosen = name;
  }
  return chosen;
}

// True when an If-Modified-Since date is no earlier than the file's time (HTTP dates are whole
// seconds).
function unchangedSince(header, mtimeMs) {
  const since = Date.parse(header);
  return !Number.isNaN(since) && Math.floor(mtimeMs / 1000) * 1000 <= since;
}

// The real path of the file a request names, or null when it is not a regular file inside the
// root; throws URIError or TypeError on a request that cannot be read.
function resolve(realRoot, url) {
  const name = decodeURIComponent(new URL(url, "http://localhost").pathname);
  if (name.includes("\0")) throw new URIError("a null byte in the path");
  const file = path.join(realRoot, path.normalize(name === "/" ? "/index.html" : name));
  let real;
  try {
    real = fs.realpathSync(file);
  } catch {
    return null;
  }
  if (!real.startsWith(realRoot + path.sep) || !fs.statSync(real).isFile()) return null;
  return real;
}

// The compressed copy written beside a file, when it is there and decodes to the file's bytes
// (a copy left from another build is not sent).
async function readCopy(copy, bytes, decode) {
  try {
    const compressed = await fs.promises.readFile(copy);
    return (await decode(compressed, bytes.length + 1)).equals(bytes) ? compressed : null;
  } catch {
    return null;
  }
}

// The bytes of a file in each form it is served in, made again when the file changes. The
// change time is in the stamp: an edit that keeps the size and sets the old time back still
// moves it.
class FileVersions {
  constructor() {
    this.entries = new Map();  // real path -> { stamp, tag, modified, forms }
  }

  get(file) {
    const stat = fs.statSync(file);
    const stamp = `${stat.ino}-${stat.size}-${stat.mtimeMs}-${stat.ctimeMs}`;
    let entry = this.entries.get(file);
    if (!entry || entry.stamp !== stamp) {
      const bytes = fs.readFileSync(file);
      entry = { file, mtimeMs: stat.mtimeMs, stamp,
        tag: crypto.createHash("sha256").update(bytes).digest("base64url").slice(0, 22),
        modified: stat.mtime.toUTCString(), forms: new Map([["identity", Promise.resolve(bytes)]]) };
      this.entries.set(file, entry);
    }
    return entry;
  }

  // Resolves to the body; requests for one form while it is being made share the work.
  form(entry, encoding) {
    if (!entry.forms.has(encoding)) {
      const [, suffix, make, decode] = ENCODINGS.find(([name]) => name === encoding);
      const made = entry.forms.get("identity").then(async (bytes) =>
        (await readCopy(entry.file + suffix, bytes, decode)) || make(bytes));
      // A form that failed is tried again by the next request.
      made.catch(() => entry.forms.delete(encoding));
      entry.forms.set(encoding, made);
    }
    return entry.forms.get(encoding);
  }
}

// Answers with the headers set on the response itself (so that a listener can read them).
function answer(response, status, headers, body) {
  for (const [name, value] of Object.entries(headers)) response.setHeader(name, value);
  response.writeHead(status);
  response.end(body);
}

function plain(response, status, text, headers = {}) {
  answer(response, status, { "Content-Type": "text/plain", "Content-Length": Buffer.byteLength(text), ...headers }, text);
}

// The part of a body of `size` bytes that a Range header asks for, one range only ("bytes=N-",
// "bytes=N-M"): [first, last], "unsatisfiable" when it starts past the end, or null for the
// whole body (no range, one that does not parse, or an If-Range naming another copy).
function rangeOf(request, size, tag, modified) {
  const parts = /^bytes=(\d+)-(\d*)$/.exec((request.headers.range || "").trim());
  const ifRange = request.headers["if-range"];
  if (!parts || (ifRange !== undefined && ifRange !== tag && ifRange !== modified)) return null;
  const first = Number(parts[1]);
  const last = parts[2] === "" ? size - 1 : Math.min(Number(parts[2]), size - 1);
  if (first >= size) return "unsatisfiable";
  return last < first ? null : [first, last];
}

async function respond(realRoot, versions, request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    plain(response, 405, "only GET and HEAD\n", { Allow: "GET, HEAD" });
    return;
  }
  let file;
  try {
    file = resolve(realRoot, request.url);
  } catch (error) {
    plain(response, 400, "bad request\n");
    return;
  }
  if (!file) {
    plain(response, 404, "not found\n");
    return;
  }
  // A range counts the file's own bytes, so a request for one gets them uncompressed.
  const encoding = request.headers.range ? "identity" : chosenEncoding(request.headers["accept-encoding"]);
  if (encoding === null) {
    plain(response, 406, "br, gzip and identity are all refused\n", { Vary: "Accept-Encoding" });
    return;
  }
  const entry = versions.get(file);
  // Each encoding is its own representation, so it has its own tag.
  const tag = `"${entry.tag}${encoding === "identity" ? "" : "-" + encoding}"`;
  const headers = {
    "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
    "Cache-Control": "no-cache",
    ETag: tag,
    "Last-Modified": entry.modified,
    Vary: "Accept-Encoding",
  };
  const wanted = request.headers["if-none-match"];
  const notModified = wanted !== undefined
    ? wanted.split(",").some((value) => value.trim().replace(/^W\//, "") === tag || value.trim() === "*")
    : unchangedSince(request.headers["if-modified-since"], entry.mtimeMs);
  if (notModified) {
    answer(response, 304, headers);
    return;
  }
  const body = await versions.form(entry, encoding);
  if (encoding === "identity") {
    headers["Accept-Ranges"] = "bytes";
    const range = rangeOf(request, body.length, tag, entry.modified);
    if (range === "unsatisfiable") {
      plain(response, 416, "the range starts past the end\n", { "Content-Range": `bytes */${body.length}` });
      return;
    }
    if (range) {
      headers["Content-Range"] = `bytes ${range[0]}-${range[1]}/${body.length}`;
      headers["Content-Length"] = range[1] - range[0] + 1;
      answer(response, 206, headers, request.method === "HEAD" ? undefined : body.subarray(range[0], range[1] + 1));
      return;
    }
  } else {
    headers["Content-Encoding"] = encoding;
  }
  headers["Content-Length"] = body.length;
  answer(response, 200, headers, request.method === "HEAD" ? undefined : body);
}

// Starts the server; resolves to it once it listens, rejects when the port cannot be had.
function serve(root, port) {
  const realRoot = fs.realpathSync(root);
  const versions = new FileVersions();
  const server = http.createServer((request, response) => {
    respond(realRoot, versions, request, response).catch((error) => {
      console.error(`web: cannot answer ${request.method} ${request.url}: ${error.message}`);
      if (!response.headersSent) plain(response, 500, "cannot read the file\n");
      else response.destroy();
    });
  });
  // A request line that does not parse is answered 400, and the server goes on.
  server.on("clientError", (error, socket) => {
    if (socket.writable) socket.end("HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.off("error", reject);
      resolve(server);
    });
  });
}

module.exports = { serve };

function fail(message) {
  console.error(`web: ${message}`);
  process.exit(2);
}

// An option's value; one given without a value ends the program.
function option(name, fallback) {
  const index = process.argv.indexOf(name);
  if (index < 0) return fallback;
  if (index + 1 === process.argv.length) fail(`${name} needs a value`);
  return process.argv[index + 1];
}

if (require.main === module) {
  const root = path.resolve(option("--root", "."));
  const portText = option("--port", "8080");
  const port = Number(portText);
  if (!/^\d+$/.test(portText) || port > 65535) fail(`bad port "${portText}" (use 0 to 65535)`);
  if (!fs.existsSync(root) || !fs.statSync(root).isDirectory()) fail(`no folder to serve at ${root}`);
  // Every file the user can read would be a request away for any page the browser opens.
  if (fs.realpathSync(root) === path.parse(root).root) fail(`will not serve the whole file system (${root})`);
  serve(root, port).then((server) => {
    console.log(`web: serving ${root} at http://127.0.0.1:${server.address().port}/`);
  }, (error) => fail(`cannot listen on port ${port}: ${error.code === "EADDRINUSE" ? "it is in use" : error.message}`));
}
