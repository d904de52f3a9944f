#!/usr/bin/env node
// Serves the built page on 127.0.0.1: the right types for wasm and the manifest, brotli or gzip
// when the browser accepts it (the copy compress.js wrote beside the file, FILE.br or FILE.gz,
// when it is no older than the file; else one made here), and an ETag and Last-Modified on every file so that the browser
// and the service worker revalidate with a 304 instead of fetching again ("no-cache": always
// asked, rarely sent). Only GET and HEAD, only regular files inside the root (a symlink is
// followed only when it stays inside); a request that cannot be read gets 400. A Range request
// gets that part of the file's own bytes (206), so that a download cut off can continue.
// Usage: node serve.js --root DIR [--port N]; port 0 picks a free one. Prints the address.
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".svg": "image/svg+xml",
};

// Above this size brotli's best quality takes seconds, so a copy made here uses a faster one.
const LARGE_FILE = 1 << 20;

// Each encoding the server offers, best first: the suffix of its copy beside the file, and
// how the server makes one itself.
const ENCODINGS = [
  ["br", ".br", (bytes) => zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: bytes.length > LARGE_FILE ? 5 : zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } })],
  ["gzip", ".gz", (bytes) => zlib.gzipSync(bytes, { level: 9 })],
];

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index > 0 && index + 1 < process.argv.length ? process.argv[index + 1] : fallback;
}

// The encodings a request's Accept-Encoding allows (q=0 refuses one).
function accepted(header) {
  const names = new Set();
  for (const part of (header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    if (!params.some((param) => /^\s*q=0(\.0*)?\s*$/.test(param))) names.add(name.trim());
  }
  return names;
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

// The compressed copy written beside a file, when it is there and no older than the file.
function readCopy(copy, mtimeMs) {
  try {
    return fs.statSync(copy).mtimeMs >= mtimeMs ? fs.readFileSync(copy) : null;
  } catch {
    return null;
  }
}

// The bytes of a file in each form it is served in, made again when the file changes.
class FileVersions {
  constructor() {
    this.entries = new Map();  // real path -> { stamp, tag, modified, forms }
  }

  get(file) {
    const stat = fs.statSync(file);
    const stamp = `${stat.size}-${stat.mtimeMs}`;
    let entry = this.entries.get(file);
    if (!entry || entry.stamp !== stamp) {
      const bytes = fs.readFileSync(file);
      entry = { file, mtimeMs: stat.mtimeMs, stamp,
        tag: crypto.createHash("sha256").update(bytes).digest("base64url").slice(0, 22),
        modified: stat.mtime.toUTCString(), forms: new Map([["identity", bytes]]) };
      this.entries.set(file, entry);
    }
    return entry;
  }

  form(entry, encoding) {
    if (!entry.forms.has(encoding)) {
      const [, suffix, make] = ENCODINGS.find(([name]) => name === encoding);
      entry.forms.set(encoding, readCopy(entry.file + suffix, entry.mtimeMs) || make(entry.forms.get("identity")));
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

function respond(realRoot, versions, request, response) {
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
  const entry = versions.get(file);
  const offered = accepted(request.headers["accept-encoding"]);
  // A range counts the file's own bytes, so a request for one gets them uncompressed.
  const encoding = request.headers.range ? "identity"
    : (ENCODINGS.find(([name]) => offered.has(name)) || ["identity"])[0];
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
    : request.headers["if-modified-since"] === entry.modified;
  if (notModified) {
    answer(response, 304, headers);
    return;
  }
  const body = versions.form(entry, encoding);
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
    try {
      respond(realRoot, versions, request, response);
    } catch (error) {
      console.error(`web: cannot answer ${request.method} ${request.url}: ${error.message}`);
      if (!response.headersSent) plain(response, 500, "cannot read the file\n");
      else response.destroy();
    }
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

if (require.main === module) {
  const root = path.resolve(option("--root", "."));
  const portText = option("--port", "8080");
  const port = Number(portText);
  if (!/^\d+$/.test(portText) || port > 65535) fail(`bad port "${portText}" (use 0 to 65535)`);
  if (!fs.existsSync(root) || !fs.statSync(root).isDirectory()) fail(`no folder to serve at ${root}`);
  serve(root, port).then((server) => {
    console.log(`web: serving ${root} at http://127.0.0.1:${server.address().port}/`);
  }, (error) => fail(`cannot listen on port ${port}: ${error.code === "EADDRINUSE" ? "it is in use" : error.message}`));
}
