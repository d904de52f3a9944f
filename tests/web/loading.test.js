"use strict";
// Getting in: a first visit through a network that fails (a proxy in front of the page's server
// that cuts, refuses or holds the answers of chosen files), the loading picture's words, the
// denser sheets' fallback, and the audits of the loading picture and the map (axe-core, and
// Lighthouse's mobile preset).
//
// node loading.test.js --site BUILD/web --binary BUILD/desktop/tessolin --work DIR
const assert = require("node:assert/strict");
const { execFileSync } = require("child_process");
const crypto = require("crypto");
const fs = require("fs");
const http = require("http");
const { test, before, after } = require("node:test");
const { Browser, Headless, freshFolder, Step, find, option, sleep, STEP_TIMEOUT_MS } = require("./support.js");

const PHONE = { width: 360, height: 640, deviceScaleFactor: 1, hasTouch: true, isMobile: true };
// 1170 pixels across 320 points: the 4x sheets.
const DENSE_PHONE = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

const site = option("--site");
const binary = option("--binary");
const work = option("--work");
let browser;

// A proxy on 127.0.0.1 in front of `upstream` (a URL). `faults` maps a path to what happens to
// its nth request (from 1): "cut" (half the answer, then the connection closes), "unavailable"
// (503), "garbage" (a whole answer of bytes that are not the file), "hold" (no answer until
// `release()`), or nothing (passed on).
// Every request is noted in `requests` with its Range header, the status passed on and when it came.
class FaultyNetwork {
  static async open(upstream) {
    const network = new FaultyNetwork();
    network.upstream = new URL(upstream);
    network.faults = {};
    network.requests = [];
    network.held = [];
    network.server = http.createServer((request, response) => network.pass(request, response));
    await new Promise((resolve) => network.server.listen(0, "127.0.0.1", resolve));
    network.url = `http://127.0.0.1:${network.server.address().port}/`;
    return network;
  }

  pass(request, response) {
    const path = new URL(request.url, this.url).pathname;
    const seen = { path, range: request.headers.range, status: null, at: Date.now() };
    this.requests.push(seen);
    const fault = this.faults[path] && this.faults[path](this.requests.filter((r) => r.path === path).length);
    if (fault === "unavailable") {
      seen.status = 503;
      return response.writeHead(503, { "Content-Length": 0 }).end();
    }
    if (fault === "garbage") {
      seen.status = 200;
      return response.writeHead(200, { "Content-Length": 9 }).end("not wasm\n");
    }
    if (fault === "hold") return this.held.push(() => this.forward(request, response, seen, null));
    this.forward(request, response, seen, fault);
  }

  forward(request, response, seen, fault) {
    const upstream = http.request({ host: "127.0.0.1", port: this.upstream.port, path: request.url,
      method: request.method, headers: request.headers }, (answer) => {
      seen.status = answer.statusCode;
      response.writeHead(answer.statusCode, answer.headers);
      if (fault !== "cut") return answer.pipe(response);
      const half = Number(answer.headers["content-length"]) / 2;
      let sent = 0;
      answer.on("data", (chunk) => {
        if (sent >= half) return;
        response.write(chunk.subarray(0, half - sent));
        sent += chunk.length;
        if (sent >= half) setTimeout(() => response.socket.destroy(), 100);
      });
    });
    // A connection closed under a request (by the page, or by close()) ends its answer.
    upstream.on("error", () => response.destroy());
    request.pipe(upstream);
  }

  release() {
    this.held.splice(0).forEach((forward) => forward());
  }

  of(path) {
    return this.requests.filter((request) => request.path === path);
  }

  close() {
    this.release();
    this.server.closeAllConnections();
    return new Promise((resolve) => this.server.close(resolve));
  }
}

// The headless run's map on the page's canvas size, to tell that the game started whole.
async function headlessMap(page, name) {
  const game = new Headless(binary, `${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`,
    freshFolder(work, `${name}-save`), freshFolder(work, `${name}-frames`));
  game.send("wait 1");
  const pin = find(find(await game.dump(), "SelectionLayer"), "MenuItemSprite", { tag: 1 }).box;
  const map = new Step("the map", pin, pin, await game.shot("map"));
  await game.close();
  return map;
}

// A new profile's page through `network`, in the language given, not waiting for the game.
async function visit(network, viewport, name, language = "en-US") {
  const page = await browser.newPage(viewport, freshFolder(work, `${name}-page`));
  const devtools = await page.page.createCDPSession();
  await devtools.send("Emulation.setUserAgentOverride", { userAgent: await browser.chromium.userAgent(), acceptLanguage: language });
  page.url = network.url;
  await page.page.goto(network.url, { waitUntil: "domcontentloaded" });
  return page;
}

function loadingWords(page) {
  return page.page.evaluate(() => {
    const word = document.getElementById("loading-word");
    return { word: word.textContent, role: word.getAttribute("role"),
      barShown: !document.getElementById("loading-progress").hidden,
      button: document.getElementById("loading-retry").hidden ? null : document.getElementById("loading-retry").textContent };
  });
}

async function waitForFirstFrame(page) {
  await page.page.waitForFunction("typeof Module === 'object' && Module.tessolinFrames > 0", { timeout: STEP_TIMEOUT_MS });
  await page.measure();
}

async function axeViolations(page) {
  await page.page.addScriptTag({ path: require.resolve("axe-core") });
  const result = await page.page.evaluate(() => axe.run(document));
  return result.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(", ")}`);
}

before(async () => {
  browser = await Browser.open(site);
});

after(async () => {
  if (browser) await browser.close();
});

test("a file that fails once is fetched again by itself, a cut one from what arrived", async () => {
  const cases = [
    ["/tessolin.data", "cut"],
    ["/tessolin.wasm", "cut"],
    ["/page.js", "unavailable"],
  ];
  for (const [file, fault] of cases) {
    const network = await FaultyNetwork.open(browser.url);
    network.faults[file] = (n) => (n === 1 ? fault : null);
    try {
      const page = await visit(network, PHONE, `once-${file.slice(1)}`);
      await waitForFirstFrame(page);
      const tries = network.of(file);
      assert.equal(tries[0].range, undefined, `${file}: the first try asks for the whole file`);
      if (fault === "cut") {
        assert.match(tries[1].range || "", /^bytes=[1-9]\d*-$/, `${file}: the second asks for the rest`);
        assert.equal(tries[1].status, 206, `${file}: and gets the rest`);
      } else {
        assert.equal(tries[1].status, 200, `${file}: the second try gets it`);
      }
      for (const other of ["/page.js", "/tessolin.js", "/tessolin.wasm", "/tessolin.data"].filter((f) => f !== file))
        assert.equal(network.of(other).filter((r) => r.status === 200).length, 1, `${file}: ${other} is sent once`);
      await page.waitFor(await headlessMap(page, "once"));
      assert.deepEqual(page.errors.filter((line) => !line.startsWith("Failed to load resource")), [],
        `${file}: the console shows no error but the browser's note of the failed answer`);
      await page.page.browserContext().close();
    } finally {
      await network.close();
    }
  }
});

test("a download that keeps failing says so in the game's language, and Retry starts the game", async () => {
  const cases = [
    ["en-US", /^The game could not be downloaded\./, "Retry"],
    ["ja-JP", /^ゲームをダウンロードできませんでした。/, "もう一度"],
  ];
  for (const [language, words, button] of cases) {
    const network = await FaultyNetwork.open(browser.url);
    let broken = true;
    network.faults["/tessolin.wasm"] = () => (broken ? "unavailable" : null);
    try {
      const page = await visit(network, PHONE, `failing-${language}`, language);
      await page.page.waitForSelector("#loading-retry:not([hidden])", { timeout: STEP_TIMEOUT_MS });
      const shown = await loadingWords(page);
      assert.match(shown.word, words, language);
      assert.deepEqual([shown.role, shown.barShown, shown.button], ["alert", false, button], language);
      const tries = network.of("/tessolin.wasm").map((r) => r.at);
      assert.equal(tries.length, 4, `${language}: four tries`);
      // A timer never fires early: each pause lasts at least its length, however busy the machine.
      const pauses = tries.slice(1).map((at, i) => at - tries[i]);
      [500, 1000, 2000].forEach((least, i) => assert.ok(pauses[i] >= least - 20, `${language}: pauses ${pauses} ms`));
      assert.equal(network.of("/tessolin.data").length, 1, `${language}: the other files are not fetched again`);
      broken = false;
      await page.page.tap("#loading-retry");
      await waitForFirstFrame(page);
      assert.equal(await page.page.evaluate(() => document.getElementById("loading").hidden), true, language);
      await page.page.browserContext().close();
    } finally {
      await network.close();
    }
  }
});

test("a wasm that arrives whole but does not compile: a log line, the failure's words, Retry", async () => {
  const network = await FaultyNetwork.open(browser.url);
  network.faults["/tessolin.wasm"] = (n) => (n === 1 ? "garbage" : null);
  try {
    const page = await visit(network, PHONE, "garbage");
    await page.page.waitForSelector("#loading-retry:not([hidden])", { timeout: STEP_TIMEOUT_MS });
    await page.waitForLine("download: the game cannot start: CompileError");
    assert.match((await loadingWords(page)).word, /^The game could not be downloaded\./);
    await page.page.tap("#loading-retry");
    await waitForFirstFrame(page);
    await page.page.browserContext().close();
  } finally {
    await network.close();
  }
});

test("a dense phone fetches its denser sheets beside the wasm, and only the plain sheet of one that fails", async () => {
  const network = await FaultyNetwork.open(browser.url);
  network.faults["/images-4x/main_image.webp"] = () => "unavailable";
  network.faults["/images-4x/main_image.png"] = () => "unavailable";
  network.faults["/tessolin.wasm"] = () => "hold";
  try {
    const page = await visit(network, DENSE_PHONE, "dense-fails");
    const deadline = Date.now() + 10000;
    while (network.of("/images-4x/select_image.webp").length === 0) {
      assert.ok(Date.now() < deadline, "a denser sheet is asked for while the wasm has not arrived");
      await sleep(100);
    }
    network.release();
    await waitForFirstFrame(page);
    await page.waitForLine("tessolin: the plain sheet is used for main_image.png");
    assert.equal(await page.page.evaluate(() => document.getElementById("loading-retry").hidden), true,
      "no failure is shown");
    const plain = [...new Set(network.requests.map((r) => r.path).filter((path) => path.startsWith("/images/")))];
    assert.deepEqual(plain.sort(), ["/images/main_image.plist", "/images/main_image.png"],
      "of the plain sheets, only the one that failed is fetched");
    assert.deepEqual(page.lines.filter((line) => line.includes("missing sprite frame")), [], "every picture is there");
    await page.page.browserContext().close();
  } finally {
    await network.close();
  }
});

test("a sheet's WebP that does not decode: a log line, and the game draws its PNG", async () => {
  const network = await FaultyNetwork.open(browser.url);
  network.faults["/images-4x/select_image.webp"] = () => "garbage";
  try {
    const page = await visit(network, DENSE_PHONE, "webp-garbage");
    await waitForFirstFrame(page);
    await page.waitForLine("download: images-4x/select_image.webp cannot be decoded exactly");
    const pictures = network.requests.map((r) => r.path).filter((path) => path.endsWith(".png") && path.includes("/images"));
    assert.deepEqual(pictures, ["/images-4x/select_image.png"], "only the sheet that did not decode comes as PNG");
    assert.deepEqual(page.lines.filter((line) => line.includes("missing sprite frame")), [], "every picture is there");
    await page.page.browserContext().close();
  } finally {
    await network.close();
  }
});

// The pixels the game reads for each sheet of a set, decoded by the browser from WebP: the
// header's size and a hash of the pixels, from the game's file system (where the page writes them
// again, as for a new canvas, since the game removes each once read).
function pixelFilesOf(page, paths) {
  return page.page.evaluate(async (paths) => {
    const files = {};
    for (const path of paths) {
      const file = FS.readFile(path);
      const header = new DataView(file.buffer, file.byteOffset, 16);
      const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", file.subarray(16)));
      files[path] = { magic: String.fromCharCode(...file.subarray(0, 8)), width: header.getUint32(8, true),
        height: header.getUint32(12, true), hash: Array.from(hash, (b) => b.toString(16).padStart(2, "0")).join("") };
    }
    return files;
  }, paths);
}

// The PNG's straight RGBA pixels as libpng decodes them (through ImageMagick's stream), hashed likewise.
function pngPixels(file) {
  const [width, height] = execFileSync("identify", ["-format", "%w %h", file]).toString().split(" ").map(Number);
  const pixels = execFileSync("stream", ["-map", "rgba", "-storage-type", "char", `png:${file}`, "-"], { maxBuffer: 1 << 27 });
  return { width, height, hash: crypto.createHash("sha256").update(pixels).digest("hex") };
}

test("every sheet of every set: the game gets from the WebP exactly the pixels of its PNG, held only until read", async () => {
  const sets = [["images", PHONE], ["images-3x", { ...DENSE_PHONE, deviceScaleFactor: 2 }], ["images-4x", DENSE_PHONE]];
  for (const [folder, viewport] of sets) {
    const page = await browser.newPage(viewport, freshFolder(work, `pixels-${folder}-page`));
    browser.answers.length = 0;
    await page.open(browser.url);
    const sheets = fs.readdirSync(`${site}/${folder}`).filter((name) => name.endsWith(".png"));
    const paths = sheets.map((name) => `/assets/${folder}/${name}`);
    // The game makes a texture of one sheet a frame from the map's first frames on; then no pixel
    // file is left holding its picture's memory (135 MB for the 4x set).
    await page.page.waitForFunction((paths) => paths.every((path) => !FS.analyzePath(path).exists), { timeout: 20000 }, paths);
    await page.page.evaluate(() => FirstVisit.sheetsAgain());
    const files = await pixelFilesOf(page, paths);
    for (const name of sheets) {
      const file = files[`/assets/${folder}/${name}`];
      assert.equal(file.magic, "TSLNRGBA", `${folder}/${name} reaches the game as the pixels of its WebP`);
      assert.deepEqual({ width: file.width, height: file.height, hash: file.hash }, pngPixels(`${site}/${folder}/${name}`),
        `${folder}/${name}: the same pixels as its PNG`);
    }
    assert.deepEqual(browser.answers.filter((answer) => answer.path.endsWith(".png") && answer.path.includes("/images")), [],
      `no PNG of ${folder} is fetched`);
    await page.page.browserContext().close();
  }
});

test("the first frame does not wait for the music, which plays once it arrives and is kept for offline play", async () => {
  const network = await FaultyNetwork.open(browser.url);
  network.faults["/sounds/main_se_bgm.mp3"] = (n) => (n === 1 ? "hold" : null);
  try {
    const page = await visit(network, PHONE, "late-music");
    await waitForFirstFrame(page);
    // A gesture lets the page run its audio, which then rests while nothing sounds.
    await page.page.touchscreen.tap(5, 5);
    await page.page.waitForFunction("Module.SDL2.audioContext.state === 'suspended'", { timeout: STEP_TIMEOUT_MS });
    await sleep(500);
    assert.equal(await page.page.evaluate(() => Module.SDL2.audioContext.state), "suspended", "no music before it arrived");
    assert.equal(network.of("/sw.js").length, 0, "the service worker waits for the music");
    network.release();
    await page.page.waitForFunction("Module.SDL2.audioContext.state === 'running'", { timeout: STEP_TIMEOUT_MS });
    await page.page.evaluate(() => navigator.serviceWorker.ready);
    const kept = await page.page.evaluate(async () => !!(await caches.match("sounds/main_se_bgm.mp3")));
    assert.equal(kept, true, "the worker keeps the music");
    assert.deepEqual(page.errors, [], "no error, no missing sound");
    assert.deepEqual(page.lines.filter((line) => line.includes("not found")), [], "no missing sound");
    await page.page.browserContext().close();
  } finally {
    await network.close();
  }
});

test("a plain sheet that cannot be fetched: the game does not start half drawn, the failure's words, Retry", async () => {
  const network = await FaultyNetwork.open(browser.url);
  let broken = true;
  network.faults["/images/select_image.webp"] = () => (broken ? "unavailable" : null);
  network.faults["/images/select_image.png"] = () => (broken ? "unavailable" : null);
  try {
    const page = await visit(network, PHONE, "plain-fails");
    await page.page.waitForSelector("#loading-retry:not([hidden])", { timeout: STEP_TIMEOUT_MS });
    await page.waitForLine("tessolin: the game cannot start without images/select_image.png");
    assert.match((await loadingWords(page)).word, /^The game could not be downloaded\./);
    assert.equal(await page.page.evaluate(() => Module.tessolinFrames), 0, "no frame is drawn");
    broken = false;
    await page.page.tap("#loading-retry");
    await waitForFirstFrame(page);
    await page.page.browserContext().close();
  } finally {
    await network.close();
  }
});

test("the loading picture and the map: a word and a figure, zoom allowed, no axe violation", async () => {
  const network = await FaultyNetwork.open(browser.url);
  network.faults["/tessolin.data"] = () => "hold";
  try {
    const page = await visit(network, PHONE, "audit");
    await page.page.waitForFunction(() => /^Loading \d+%$/.test(document.getElementById("loading-word").textContent));
    assert.deepEqual(await axeViolations(page), [], "on the loading picture");
    const viewport = await page.page.$eval("meta[name=viewport]", (meta) => meta.content);
    assert.doesNotMatch(viewport, /user-scalable|maximum-scale/, "the browser's zoom is allowed");
    network.release();
    await waitForFirstFrame(page);
    assert.equal(await page.page.$eval("#canvas", (canvas) => getComputedStyle(canvas).touchAction), "none",
      "the canvas still takes pinches and double taps for itself");
    assert.deepEqual(await axeViolations(page), [], "on the map");
    await page.page.browserContext().close();
  } finally {
    await network.close();
  }
});

test("Lighthouse's mobile preset: accessibility 100, and a performance score", async () => {
  const { default: lighthouse } = await import("lighthouse");
  const port = Number(new URL(browser.chromium.wsEndpoint()).port);
  const { lhr } = await lighthouse(browser.url, { port, output: "json", logLevel: "error",
    onlyCategories: ["accessibility", "performance"] });
  const failed = Object.values(lhr.audits).filter((audit) => audit.score === 0 && audit.scoreDisplayMode === "binary")
    .map((audit) => audit.id);
  console.log(`lighthouse ${lhr.lighthouseVersion}: accessibility ${lhr.categories.accessibility.score}, ` +
    `performance ${lhr.categories.performance.score}, largest paint ${lhr.audits["largest-contentful-paint"].displayValue}, ` +
    `failed audits: ${failed.join(", ") || "none"}`);
  fs.writeFileSync(`${work}/lighthouse.json`, JSON.stringify(lhr, null, 1));
  assert.equal(lhr.categories.accessibility.score, 1, `failed audits: ${failed}`);
  assert.equal(typeof lhr.categories.performance.score, "number", lhr.runtimeError && lhr.runtimeError.message);
});
