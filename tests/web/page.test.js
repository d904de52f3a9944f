"use strict";
// The page as a first-time visitor and a hostile browser meet it: no WebGL, keys from the
// start, the page's language, a first visit that downloads each file once, an update behind an
// ordinary HTTP cache, a still screen that asks for no animation frames, audio that waits for a
// real gesture and rests while hidden, the notes of More apps and Ranking, and the icon for masks.
//
// node page.test.js --site BUILD/web --binary BUILD/desktop/tessolin --work DIR
const assert = require("node:assert/strict");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { test, before, after } = require("node:test");
const { PNG } = require("pngjs");
const {
  Browser, Headless, freshFolder, Step, centre, find, itemShowing, lateSave, option, regionDifference, setHidden, sleep,
  REGION_TOLERANCE, STEP_TIMEOUT_MS,
} = require("./support.js");

const VIEWPORT = { width: 360, height: 640, deviceScaleFactor: 1, hasTouch: true };
// The files of a build as the page and its service worker ask for them.
const GAME_FILES = ["/", "/page.js", "/tessolin.js", "/tessolin.wasm", "/tessolin.data"];

const site = option("--site");
const binary = option("--binary");
const work = option("--work");
let browser;

function folder(name) {
  return freshFolder(work, name);
}

function pixelsOf(page) {
  return `${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`;
}

// The map, then the stage 1 dialog that Enter (or a tap on pin 1) opens, in the headless run.
async function headlessMapAndDialog(pixels, name) {
  const game = new Headless(binary, pixels, folder(`${name}-save`), folder(`${name}-frames`));
  game.send("wait 1");
  const pin = find(find(await game.dump(), "SelectionLayer"), "MenuItemSprite", { tag: 1 }).box;
  const map = new Step("the map", pin, pin, await game.shot("map"));
  game.send("key Enter");
  game.send("wait 1");
  const play = find(find(await game.dump(), "TargetLayer"), "MenuItemSprite").box;
  const dialog = new Step("the stage 1 dialog", play, play, await game.shot("dialog"));
  await game.close();
  return { map, dialog };
}

async function count(page, expression) {
  return page.page.evaluate(expression);
}

before(async () => {
  browser = await Browser.open(site);
});

after(async () => {
  if (browser) await browser.close();
});

test("keys work from the moment the page shows, without a click", async () => {
  const page = await browser.newPage(VIEWPORT, folder("keys-page"));
  await page.open(browser.url);
  const { map, dialog } = await headlessMapAndDialog(pixelsOf(page), "keys");
  await page.waitFor(map);
  await page.page.keyboard.press("Enter");
  await page.waitFor(dialog);
  assert.deepEqual(page.errors, [], "the console shows no error");
});

test("the page's language follows the game's, the canvas has a label, the title stays", async () => {
  const cases = [
    ["ja-JP", "ja", "テソリン（パズルゲーム）"],
    ["en-GB", "en", "Tessolin, a puzzle game"],
    ["fr-FR", "en", "Tessolin, a puzzle game"],
  ];
  for (const [browserLanguage, lang, label] of cases) {
    const page = await browser.newPage(VIEWPORT, folder("lang-page"));
    const devtools = await page.page.createCDPSession();
    await devtools.send("Emulation.setUserAgentOverride", { userAgent: await browser.chromium.userAgent(), acceptLanguage: browserLanguage });
    await page.open(browser.url);
    const seen = await page.page.evaluate(() => [document.documentElement.lang,
      document.getElementById("canvas").getAttribute("aria-label"), document.title]);
    assert.deepEqual(seen, [lang, label, "Tessolin"], browserLanguage);
    await page.page.browserContext().close();
  }
});

test("a first visit downloads each file once, with a loading picture from the first paint", async () => {
  const page = await browser.newPage(VIEWPORT, folder("first-visit-page"));
  const devtools = await page.page.createCDPSession();
  // A slow phone network (150 ms, 1.6 Mbit/s; the throughputs are in bytes a second), so that
  // the loading picture has time to show its progress.
  await devtools.send("Network.emulateNetworkConditions", { offline: false, latency: 150,
    downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
  browser.answers.length = 0;
  await page.page.goto(browser.url, { waitUntil: "domcontentloaded" });
  assert.equal(await count(page, () => getComputedStyle(document.getElementById("loading")).display), "flex",
    "the loading picture shows before the game");
  let progressed = false;
  const deadline = Date.now() + STEP_TIMEOUT_MS;
  while (!(await count(page, () => Module.tessolinFrames > 0))) {
    assert.ok(Date.now() < deadline, "the game draws its first frame");
    progressed ||= await count(page, () => document.getElementById("loading-progress").value > 0);
    await sleep(50);
  }
  assert.ok(progressed, "the loading picture showed progress");
  assert.equal(await count(page, () => document.getElementById("loading").hidden), true, "the picture is gone");
  await page.page.evaluate(() => navigator.serviceWorker.ready);
  await sleep(500);

  for (const file of GAME_FILES) {
    const sent = browser.answers.filter((answer) => answer.path === file && answer.status === 200);
    assert.equal(sent.length, 1, `${file} is sent once (answers: ${JSON.stringify(browser.answers)})`);
  }
  const revalidated = browser.answers.filter((answer) => answer.status === 304).map((answer) => answer.path);
  assert.ok(GAME_FILES.every((file) => revalidated.includes(file)),
    `the service worker revalidates what the page fetched: ${revalidated}`);
  await page.page.browserContext().close();
});

// A server as an ordinary host runs one: Last-Modified and no Cache-Control, so that the
// browser's HTTP cache holds each file as fresh for a while on its own.
function ordinaryServer(root) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, "http://localhost").pathname;
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    const modified = fs.statSync(file).mtime.toUTCString();
    if (request.headers["if-modified-since"] === modified) {
      response.writeHead(304, { "Last-Modified": modified });
      response.end();
      return;
    }
    const types = { ".js": "text/javascript", ".wasm": "application/wasm", ".html": "text/html" };
    response.writeHead(200, { "Last-Modified": modified, "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

test("an update behind an ordinary HTTP cache reaches the page within three reloads", async () => {
  const root = folder("ordinary-site");
  fs.cpSync(site, root, { recursive: true, filter: (file) => !/\.(br|gz)$/.test(file) });
  const old = new Date(Date.now() - 2 * 86400e3);
  for (const name of fs.readdirSync(root, { recursive: true })) fs.utimesSync(path.join(root, name), old, old);
  const server = await ordinaryServer(root);
  try {
    const url = `http://127.0.0.1:${server.address().port}/`;
    const page = await browser.newPage(VIEWPORT, folder("update-page"));
    await page.open(url);
    await page.page.evaluate(() => navigator.serviceWorker.ready);

    // The next build: a new page script and the worker of its cache.
    fs.appendFileSync(path.join(root, "page.js"), "\nModule.tessolinBuild = 2;\n");
    const worker = path.join(root, "sw.js");
    fs.writeFileSync(worker, fs.readFileSync(worker, "utf8").replace(/tessolin-(\w+)/, "tessolin-$1-next"));
    let reloads = 0;
    while (!(await count(page, () => Module.tessolinBuild === 2))) {
      assert.ok(reloads < 3, "the new build shows within three reloads");
      await sleep(1000);  // the new worker installs meanwhile
      await page.open();
      reloads++;
    }
    await page.page.browserContext().close();
  } finally {
    await new Promise((resolve) => server.close(resolve));
  }
});

test("a still board asks for no animation frames; a tap wakes it", async () => {
  const page = await browser.newPage(VIEWPORT, folder("idle-page"));
  await page.page.evaluateOnNewDocument(() => {
    const request = window.requestAnimationFrame.bind(window);
    window.tessolinAnimationFrames = 0;
    window.requestAnimationFrame = (callback) => {
      window.tessolinAnimationFrames++;
      return request(callback);
    };
  });
  await page.open(browser.url);
  const save = lateSave(folder("idle-late"));
  await page.storeFile("/save/UserDefault.sqlite", save.bytes);
  await page.storeFile("/save/UserDefault.sqlite-wal", null);
  await page.open();

  const game = new Headless(binary, pixelsOf(page), save.dir, folder("idle-frames"));
  game.send("wait 1");
  const pin = find(find(await game.dump(), "SelectionLayer"), "MenuItemSprite", { tag: 100 }).box;
  const map = new Step("the map at stage 100", pin, pin, await game.shot("map"));
  game.tap(pin);
  game.send("wait 1");
  const play = find(find(await game.dump(), "TargetLayer"), "MenuItemSprite").box;
  const dialog = new Step("the stage 100 dialog", play, play, await game.shot("dialog"));
  game.tap(play);
  game.send("wait 1.5");
  const menu = find(find(await game.dump(), "GameLayer"), "Menu", { tag: 4 });
  const buttons = [5, 6].map((tag) => find(menu, "MenuItemSprite", { tag }).box);
  const board = new Step("the stage 100 board", buttons[0], buttons[0], await game.shot("board"));
  await game.close();
  for (const step of [map, dialog]) {
    await page.waitFor(step);
    await page.tap(centre(step.tap));
  }
  await page.waitFor(board);

  const framesWhile = async (act) => {
    const before = await count(page, () => window.tessolinAnimationFrames);
    await act();
    return (await count(page, () => window.tessolinAnimationFrames)) - before;
  };
  await sleep(2000);  // what the board's start animates ends
  const still = await framesWhile(() => sleep(2000));
  // A display at 60 Hz offers 120 animation frames in two seconds; the game's timers (the
  // lives' clock) take a few.
  assert.ok(still <= 12, `a still board asked for ${still} animation frames in two seconds`);
  // Two colours, so that at least one grows the region: its frames are drawn at once.
  const drawnBefore = await count(page, () => Module.tessolinFrames);
  const tapped = await framesWhile(async () => {
    for (const button of buttons) {
      await page.tap(centre(button));
      await sleep(1000);
    }
  });
  const drawn = (await count(page, () => Module.tessolinFrames)) - drawnBefore;
  assert.ok(drawn >= 4 && tapped >= drawn, `taps wake the page (${drawn} frames drawn, ${tapped} animation frames)`);
  assert.deepEqual(page.errors, [], "the console shows no error");
});

test("without WebGL the game draws with the software renderer", async () => {
  const plain = await Browser.open(site, ["--disable-3d-apis"]);
  try {
    const page = await plain.newPage(VIEWPORT, folder("no-webgl-page"));
    await page.open(plain.url);
    assert.ok(page.lines.some((line) => line.includes("drawing with the software renderer")), page.lines.join("\n"));
    const { map, dialog } = await headlessMapAndDialog(pixelsOf(page), "no-webgl");
    await page.waitFor(map);
    await page.tap(centre(map.tap));
    await page.waitFor(dialog);
    assert.deepEqual(page.errors, [], "the console shows no error");
  } finally {
    await plain.close();
  }
});

test("audio waits for a real gesture, however many others come first, and rests while hidden or off", async () => {
  const page = await browser.newPage(VIEWPORT, folder("audio-page"));
  // Headless chromium lets any page play (and DevTools' own calls count as gestures): a phone's
  // policy is played here instead. Contexts start suspended and resume first in the handler of
  // an event the browser made (a real gesture), later whenever asked.
  await page.page.evaluateOnNewDocument(() => {
    const resume = AudioContext.prototype.resume;
    AudioContext.prototype.resume = function () {
      if (window.event && window.event.isTrusted) this.allowed = true;
      return this.allowed ? resume.call(this) : Promise.resolve();
    };
    window.AudioContext = class extends AudioContext {
      constructor(...options) {
        super(...options);
        this.suspend();
      }
    };
  });
  await page.open(browser.url);
  const state = () => count(page, () => Module.SDL2.audioContext.state);
  await page.page.waitForFunction("Module.SDL2.audioContext.state === 'suspended'", { timeout: STEP_TIMEOUT_MS });
  // Events that are no gesture (made by a script) come first.
  await page.page.evaluate(() => {
    for (const name of ["keydown", "pointerup", "mousedown", "touchend"]) window.dispatchEvent(new Event(name));
  });
  await sleep(200);
  assert.equal(await state(), "suspended", "no audio before a real gesture");
  await page.page.mouse.click(5, 5);
  await page.page.waitForFunction("Module.SDL2.audioContext.state === 'running'", { timeout: STEP_TIMEOUT_MS });

  await setHidden(page, true);
  await page.page.waitForFunction("Module.SDL2.audioContext.state === 'suspended'", { timeout: STEP_TIMEOUT_MS });
  await setHidden(page, false);
  await page.page.waitForFunction("Module.SDL2.audioContext.state === 'running'", { timeout: STEP_TIMEOUT_MS });

  // The sound turned off in the settings, then on again.
  const game = new Headless(binary, pixelsOf(page), folder("audio-save"), folder("audio-frames"));
  game.send("wait 1");
  const settings = find(find(find(await game.dump(), "GameScene"), "Menu", { tag: 6 }), "MenuItemSprite").box;
  game.tap(settings);
  game.send("wait 1");
  const sound = itemShowing(await game.dump(), "select_setting_sounds.png").box;
  const popup = new Step("the settings popup", sound, sound, await game.shot("settings"));
  await game.close();
  await page.tap(centre(settings));
  await page.waitFor(popup);
  for (const state of ["suspended", "running"]) {
    await page.tap(centre(sound));
    await page.page.waitForFunction(`Module.SDL2.audioContext.state === '${state}'`, { timeout: STEP_TIMEOUT_MS });
  }
  assert.deepEqual(page.errors, [], "the console shows no error");
});

// Where the game's notes show (design points): a band near the bottom of the screen.
const NOTE_BAND = [40, 30, 240, 16];

// The map and its settings popup in the headless run (which shows no notes), with the popup's
// More apps and Ranking buttons; their pictures in Japanese end in "_jp".
async function headlessSettings(pixels, language) {
  const picture = (name) => (language === "ja" ? name.replace(/\.png$/, "_jp.png") : name);
  const game = new Headless(binary, pixels, folder(`notes-${language}-save`), folder(`notes-${language}-frames`), language);
  game.send("wait 1");
  const settings = find(find(find(await game.dump(), "GameScene"), "Menu", { tag: 6 }), "MenuItemSprite").box;
  const map = new Step("the map", settings, settings, await game.shot("map"));
  game.tap(settings);
  game.send("wait 1");
  const tree = await game.dump();
  const popup = new Step("the settings popup", null, itemShowing(tree, picture("select_setting_twitter.png")).box,
    await game.shot("settings"));
  await game.close();
  return { map, popup, moreApps: itemShowing(tree, picture("select_setting_moreapps.png")).box,
    ranking: itemShowing(tree, picture("setting_gamecenter.png")).box };
}

test("More apps and Ranking say what the app would open, not what a phone would, in English and Japanese", async () => {
  const cases = [
    ["en-US", "en", "Settings", "In the app, this opens a page of the maker's other apps.", "In the app, this opens the ranking."],
    ["ja-JP", "ja", "設定", "アプリでは、ここで他のアプリの紹介が開きます。", "アプリでは、ここでランキングが開きます。"],
  ];
  for (const [browserLanguage, language, popupText, moreAppsText, rankingText] of cases) {
    const page = await browser.newPage(VIEWPORT, folder(`notes-${language}-page`));
    const devtools = await page.page.createCDPSession();
    await devtools.send("Emulation.setUserAgentOverride", { userAgent: await browser.chromium.userAgent(), acceptLanguage: browserLanguage });
    await page.open(browser.url);
    const { map, popup, moreApps, ranking } = await headlessSettings(pixelsOf(page), language);
    await page.tapThrough(map, popup);
    // The status line names the screen in the game's language.
    await page.page.waitForFunction((text) => document.getElementById("note").textContent === text,
      { timeout: STEP_TIMEOUT_MS }, popupText);
    for (const [name, button, text] of [["More apps", moreApps, moreAppsText], ["Ranking", ranking, rankingText]]) {
      // The note shows on the canvas, and its text in the page's status line. On a loaded
      // machine the popup can show a frame before it takes taps: tapped again, as a player would.
      const deadline = Date.now() + STEP_TIMEOUT_MS;
      let lastTap = 0;
      while (regionDifference(await page.screenshot(), popup.reference, NOTE_BAND) < REGION_TOLERANCE) {
        if (Date.now() > deadline) throw new Error(`${browserLanguage}, ${name}: no note showed`);
        if (Date.now() - lastTap > 2000) {
          await page.tap(centre(button));
          lastTap = Date.now();
        }
        await sleep(100);
      }
      assert.equal(await page.page.$eval("#note", (note) => note.textContent), text, `${browserLanguage}, ${name}`);
      await page.waitFor(new Step(`the popup once the ${name} note faded`, null, NOTE_BAND, popup.reference));
    }
    assert.deepEqual(page.errors, [], "the console shows no error");
    await page.page.browserContext().close();
  }
});

test("the icon for masks keeps its picture inside the centre circle; the others are not for masks", () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(site, "manifest.webmanifest"), "utf8"));
  const maskable = manifest.icons.filter((icon) => icon.purpose.split(" ").includes("maskable"));
  assert.deepEqual(maskable.map((icon) => icon.src), ["icon-maskable-512.png"]);
  const png = PNG.sync.read(fs.readFileSync(path.join(site, "icon-maskable-512.png")));
  const background = [...png.data.subarray(0, 3)];
  const radius = 0.4 * png.width;
  let outside = 0;
  for (let y = 0; y < png.height; y++) {
    for (let x = 0; x < png.width; x++) {
      if (Math.hypot(x + 0.5 - png.width / 2, y + 0.5 - png.height / 2) <= radius) continue;
      const offset = 4 * (y * png.width + x);
      if ([0, 1, 2].some((k) => Math.abs(png.data[offset + k] - background[k]) > 2)) outside++;
    }
  }
  assert.equal(outside, 0, "pixels of the picture outside the circle every mask keeps");
});
