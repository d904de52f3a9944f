"use strict";
// The site as a static host serves it: the archive of `scripts/web.sh --dist` unpacked and
// served by a real nginx (Debian's, with the brotli module) with the two configurations of
// docs/deploy.md as they stand, on 127.0.0.1 and a free high port, with its own configuration
// and folder. Checks the headers at the root and under the sub-path; under the sub-path, plays
// stage 1 in chromium, sees the service worker take the sub-path as its scope, and sees a new
// build reach the page after a reload.
//
// node nginx.test.js --archive BUILD/web.tar.gz --binary BUILD/desktop/tessolin --work DIR
const assert = require("node:assert/strict");
const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const net = require("net");
const path = require("path");
const zlib = require("zlib");
const { test, before, after } = require("node:test");
const {
  Browser, Headless, Step, browserToBoard, find, freshFolder, headlessGuidedMoves, headlessToBoard, itemShowing, option,
  sleep,
} = require("./support.js");

const DEPLOY_GUIDE = path.join(__dirname, "..", "..", "docs", "deploy.md");
const BROTLI_MODULE = "/usr/lib/nginx/modules/ngx_http_brotli_static_module.so";
const SUB_PATH = "/games/tessolin/";
const VIEWPORT = { width: 360, height: 640, deviceScaleFactor: 1, hasTouch: true };

const archive = option("--archive");
const binary = option("--binary");
const work = option("--work");
let site;
let nginx;
let rootUrl;
let subPathUrl;

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
    probe.on("error", reject);
  });
}

// docs/deploy.md's two server blocks (the root, then the sub-path), listening here and
// serving the unpacked site.
function deployedServers(rootPort, subPathPort) {
  const blocks = [...fs.readFileSync(DEPLOY_GUIDE, "utf8").matchAll(/```nginx\n([\s\S]*?)```/g)].map((m) => m[1]);
  assert.equal(blocks.length, 2, "docs/deploy.md shows two nginx configurations");
  return blocks.map((block, index) => block
    .replace("listen 80;", `listen 127.0.0.1:${index === 0 ? rootPort : subPathPort};`)
    .replaceAll("/srv/tessolin", site)).join("\n");
}

async function startNginx() {
  const prefix = freshFolder(work, "nginx");
  const [rootPort, subPathPort] = [await freePort(), await freePort()];
  const temporary = ["client_body", "proxy", "fastcgi", "uwsgi", "scgi"]
    .map((kind) => `  ${kind}_temp_path ${prefix}/${kind};`).join("\n");
  const config = path.join(prefix, "nginx.conf");
  fs.writeFileSync(config, `load_module ${BROTLI_MODULE};
daemon off;
worker_processes 1;
pid ${prefix}/nginx.pid;
error_log ${prefix}/error.log;
events { worker_connections 64; }
http {
  access_log ${prefix}/access.log;
${temporary}
${deployedServers(rootPort, subPathPort)}
}
`);
  const server = childProcess.spawn("nginx", ["-p", prefix, "-e", `${prefix}/error.log`, "-c", config],
    { stdio: ["ignore", "inherit", "inherit"] });
  rootUrl = `http://127.0.0.1:${rootPort}/`;
  subPathUrl = `http://127.0.0.1:${subPathPort}${SUB_PATH}`;
  for (const deadline = Date.now() + 10000; ; await sleep(100)) {
    if (server.exitCode !== null) assert.fail(`nginx ended with ${server.exitCode}; see ${prefix}/error.log`);
    const answered = await get(subPathUrl).then(() => true, () => false);
    if (answered) return server;
    assert.ok(Date.now() < deadline, "nginx answers within 10 s");
  }
}

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}

before(async () => {
  const unpacked = freshFolder(work, "site");
  childProcess.execFileSync("tar", ["-xzf", archive, "-C", unpacked]);
  site = path.join(unpacked, "tessolin");
  nginx = await startNginx();
});

after(async () => {
  if (!nginx) return;
  nginx.kill("SIGQUIT");
  await new Promise((resolve) => nginx.once("exit", resolve));
});

test("both configurations send the right types, the compressed copies and revalidation headers", async () => {
  const cases = [
    // file, Accept-Encoding, type, encoding and the copy sent
    ["tessolin.wasm", "br", "application/wasm", "br", "tessolin.wasm.br"],
    ["tessolin.wasm", "gzip", "application/wasm", "gzip", "tessolin.wasm.gz"],
    ["tessolin.wasm", "identity", "application/wasm", undefined, "tessolin.wasm"],
    ["tessolin.js", "gzip, deflate, br", "application/javascript", "br", "tessolin.js.br"],
    ["sw.js", "br", "application/javascript", "br", "sw.js.br"],
    ["manifest.webmanifest", "gzip", "application/manifest+json", "gzip", "manifest.webmanifest.gz"],
    ["", "br", "text/html", "br", "index.html.br"],
    ["icon-192.png", "br", "image/png", undefined, "icon-192.png"],
  ];
  for (const base of [rootUrl, subPathUrl]) {
    for (const [file, accept, type, encoding, copy] of cases) {
      const what = `${base}${file} (Accept-Encoding: ${accept})`;
      const answer = await get(base + file, { "Accept-Encoding": accept });
      assert.equal(answer.status, 200, what);
      assert.equal(answer.headers["content-type"].split(";")[0], type, what);
      assert.equal(answer.headers["content-encoding"], encoding, what);
      assert.ok(answer.body.equals(fs.readFileSync(path.join(site, copy))), `${what} sends ${copy}`);
      assert.equal(answer.headers["cache-control"], "no-cache", what);
      if (encoding) assert.match(answer.headers.vary || "", /Accept-Encoding/, what);
      const again = await get(base + file, { "Accept-Encoding": accept, "If-None-Match": answer.headers.etag });
      assert.equal(again.status, 304, `${what} is revalidated by its ETag`);
    }
  }
  const bare = await get(subPathUrl.replace(/\/$/, ""));
  assert.equal(bare.status, 301, "the sub-path without its slash is redirected");
  assert.equal(bare.headers.location, SUB_PATH);
});

// The stage 1 road of the headless run, for where to tap and what each screen looks like: map,
// dialog, help, each guided move, and the result.
async function headlessStageOne(pixels) {
  const game = new Headless(binary, pixels, freshFolder(work, "headless-save"), freshFolder(work, "headless-frames"));
  const steps = [];
  await headlessToBoard(game, steps);
  await headlessGuidedMoves(game, steps);
  game.send("wait 2.5");
  const back = itemShowing(find(await game.dump(), "ClearLayer"), "ending_back.png").box;
  steps.push(new Step("the result dialog", back, back, await game.shot("result")));
  await game.close();
  return steps;
}

// The next build: a new page script and the service worker of its cache, with their
// compressed copies, as a new archive unpacked over the old one would leave them.
function putUpNextBuild() {
  const page = path.join(site, "page.js");
  fs.appendFileSync(page, "\nModule.tessolinBuild = 2;\n");
  const worker = path.join(site, "sw.js");
  fs.writeFileSync(worker, fs.readFileSync(worker, "utf8").replace(/tessolin-(\w+)/, "tessolin-$1-next"));
  for (const file of [page, worker]) {
    const text = fs.readFileSync(file);
    fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(text));
    fs.writeFileSync(`${file}.gz`, zlib.gzipSync(text, { level: 9 }));
  }
}

test("under the sub-path stage 1 plays, the service worker keeps to the sub-path, a new build arrives", async () => {
  // The browser helper also starts the project's own server; the page here never asks it.
  const browser = await Browser.open(site);
  try {
    const page = await browser.newPage(VIEWPORT, freshFolder(work, "page-shots"));
    await page.open(subPathUrl);
    const [map, target, help, ...moves] = await headlessStageOne(`${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`);
    await browserToBoard(page, [map, target, help], moves[0]);
    // The last guided move clears the board: the page then shows the result dialog.
    for (const [number, step] of moves.slice(0, -1).entries()) await page.tapThrough(step, moves[number + 1]);

    const scope = await page.page.evaluate(() => navigator.serviceWorker.ready.then((ready) => ready.scope));
    assert.equal(scope, subPathUrl, "the service worker's scope is the sub-path");
    assert.deepEqual(page.errors, [], "the console shows no error");

    // The reload after a deploy still shows the old build from the worker's cache while the
    // browser fetches the new worker; once that has taken over, the next reload shows the new build.
    putUpNextBuild();
    await page.open();
    assert.equal(await page.page.evaluate(() => Module.tessolinBuild), undefined, "the old build, from the cache");
    await page.page.waitForFunction(async () => {
      const names = await caches.keys();
      return names.length === 1 && names[0].endsWith("-next");
    }, { timeout: 60000 });
    await page.open();
    assert.equal(await page.page.evaluate(() => Module.tessolinBuild), 2, "the new build after the worker took over");
  } finally {
    await browser.close();
  }
});
