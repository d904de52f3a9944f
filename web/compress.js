#!/usr/bin/env node
// Writes FILE.br (brotli, best quality) and FILE.gz (gzip, level 9) beside each FILE given, which
// serve.js sends instead of compressing a large file itself (brotli's best takes seconds on the wasm).
// Usage: node compress.js FILE...
"use strict";

const fs = require("fs");
const zlib = require("zlib");

for (const file of process.argv.slice(2)) {
  const bytes = fs.readFileSync(file);
  fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }));
  fs.writeFileSync(`${file}.gz`, zlib.gzipSync(bytes, { level: 9 }));
}
