"use strict";
// The page as a phone or tablet player keeps it: the browser's back closes what a tap outside
// closes, a phone held sideways asks to be turned upright, tablets get the pictures their
// canvas draws, the status line tells a screen reader what changed, the WebGL context comes
// back (or gives way to the 2D canvas) with the game as it was, and the dim behind dialogs
// covers the page's background too.
//
// node phone.test.js --site BUILD/web --binary BUILD/desktop/tessolin --work DIR
const assert = require("node:assert/strict");
const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const { test, before, after } = require("node:test");
const { PNG } = require("pngjs");
const { Browser, Headless, freshFolder, Step, centre, find, itemShowing, option, sleep, STEP_TIMEOUT_MS } =
  require("./support.js");

const PHONE = { width: 390, height: 844, deviceScaleFactor: 1, hasTouch: true, isMobile: true };
const SIDEWAYS = { ...PHONE, width: 844, height: 390, isLandscape: true };
// The history entry the page holds while back closes something in the game.
const ENTRY = "tessolin-closable";
// The game's dim: black at 130 of 255.
const DIMMING = 130 / 255;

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

// The map, the settings popup its header's button opens and the stage 1 dialog, in the
// headless run at the page's canvas size; `outside` is a point outside the popup.
async function headlessScreens(page, name) {
  const game = new Headless(binary, pixelsOf(page), folder(`${name}-save`), folder(`${name}-frames`));
  game.send("wait 1");
  const tree = await game.dump();
  const settings = find(find(find(tree, "GameScene"), "Menu", { tag: 6 }), "MenuItemSprite").box;
  const pin = find(find(tree, "SelectionLayer"), "MenuItemSprite", { tag: 1 }).box;
  const map = new Step("the map", settings, settings, await game.shot("map"));
  game.tap(settings);
  game.send("wait 1");
  const share = itemShowing(await game.dump(), "select_setting_twitter.png").box;
  const popup = new Step("the settings popup", share, share, await game.shot("settings"));
  game.send("key Escape");
  game.send("wait 1");
  game.tap(pin);
  game.send("wait 1");
  const play = find(find(await game.dump(), "TargetLayer"), "MenuItemSprite").box;
  const dialog = new Step("the stage 1 dialog", play, play, await game.shot("dialog"));
  await game.close();
  return { map, popup, dialog, pin };
}

// A save folder with stage 1 cleared and 4 lives of 5, the next one due back in `seconds`: its
// database's bytes, for the page, and the folder, for the headless run.
function saveWithLifeComing(dir, seconds) {
  const file = path.join(dir, "UserDefault.sqlite");
  const periodStart = Math.floor(Date.now() / 1000) - 600 + seconds;
  childProcess.execFileSync("sqlite3", [file,
    "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER NOT NULL);" +
    "INSERT INTO entries VALUES ('Tessolin_BestStage', 'int', 1), ('Tessolin_CurrentLife', 'int', 4), " +
    `('Tessolin_LifeTime', 'int', ${periodStart});`]);
  return { dir, bytes: fs.readFileSync(file) };
}

before(async () => {
  browser = await Browser.open(site);
});

after(async () => {
  if (browser) await browser.close();
});

test("the browser's back closes the settings popup, and leaves the page only from the bare map, after a reload too", async () => {
  const page = await browser.newPage(PHONE, folder("back-page"));
  const before = new URL("manifest.webmanifest", browser.url).href;
  await page.page.goto(before);
  await page.open(browser.url);
  const { map, popup } = await headlessScreens(page, "back");
  const entryHeld = () => page.page.waitForFunction(`history.state === "${ENTRY}"`, { timeout: STEP_TIMEOUT_MS });

  await page.tapThrough(map, popup);
  await entryHeld();
  await page.page.goBack();
  await page.waitFor(map);
  assert.equal(page.page.url(), browser.url, "back closed the popup and stayed on the page");

  // Reloaded with the popup open: the page does not stay on its entry, so back leaves.
  await page.tapThrough(map, popup);
  await entryHeld();
  await page.page.reload();
  await page.page.waitForFunction(`history.state !== "${ENTRY}" && Module.tessolinFrames > 0`,
    { timeout: STEP_TIMEOUT_MS });
  await page.measure();
  await page.waitFor(map);
  await page.page.goBack();
  assert.equal(page.page.url(), before, "back from the bare map left the page");
  assert.deepEqual(page.errors, [], "the console shows no error");
  await page.page.browserContext().close();
});

test("a phone held sideways asks in the game's language to be turned upright, and plays on once upright; a tablet plays sideways", async () => {
  const cases = [
    { name: "a phone", viewport: SIDEWAYS, language: "en-US", words: "Turn your phone upright to play" },
    { name: "a phone in Japanese", viewport: SIDEWAYS, language: "ja-JP", words: "スマートフォンを縦向きにしてください" },
    { name: "a tablet", viewport: { ...SIDEWAYS, width: 1366, height: 1024 }, language: "en-US", words: null },
  ];
  const shown = (page) => page.page.$eval("#upright", (note) => {
    const box = note.getBoundingClientRect();
    return getComputedStyle(note).display !== "none" && box.width === innerWidth && box.height === innerHeight
      ? note.textContent.trim() : null;
  });
  for (const { name, viewport, language, words } of cases) {
    const page = await browser.newPage(viewport, folder("sideways-page"));
    const devtools = await page.page.createCDPSession();
    await devtools.send("Emulation.setUserAgentOverride", { userAgent: await browser.chromium.userAgent(), acceptLanguage: language });
    await page.open(browser.url);
    assert.equal(await shown(page), words, name);
    await page.page.browserContext().close();
  }

  // Held upright with the popup open, turned sideways and back: the popup is still there and
  // a tap outside it closes it.
  const page = await browser.newPage(PHONE, folder("turning-page"));
  await page.open(browser.url);
  const { map, popup } = await headlessScreens(page, "turning");
  await page.tapThrough(map, popup);
  await page.page.setViewport(SIDEWAYS);
  await page.page.waitForFunction(() => document.getElementById("canvas").width === 844);
  assert.equal(await shown(page), "Turn your phone upright to play");
  await page.page.setViewport(PHONE);
  await page.page.waitForFunction(() => document.getElementById("canvas").width === 390);
  assert.equal(await shown(page), null, "no note once upright");
  await page.measure();
  await page.waitFor(popup);
  await page.tap([160, 20]);
  await page.waitFor(map);
  assert.deepEqual(page.errors, [], "the console shows no error");
  await page.page.browserContext().close();
});

test("the pictures are chosen by the pixels the canvas draws per design point", async () => {
  const cases = [
    // 768 x 2 = 1536 pixels across 320 points: 4.8 a point.
    { viewport: { width: 768, height: 1024, deviceScaleFactor: 2, hasTouch: true, isMobile: true }, folder: "images-4x" },
    { viewport: { width: 1024, height: 1366, deviceScaleFactor: 2, hasTouch: true, isMobile: true }, folder: "images-4x" },
    // 360 x 2 = 720 pixels: 2.25 a point.
    { viewport: { width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true, isMobile: true }, folder: "images-3x" },
  ];
  for (const { viewport, folder: expected } of cases) {
    const page = await browser.newPage(viewport, folder("density-page"));
    const sheets = [];
    page.page.on("request", (request) => {
      const match = /\/(images-\dx)\/([^/]+)$/.exec(new URL(request.url()).pathname);
      if (match) sheets.push(`${match[1]}/${match[2]}`);
    });
    await page.open(browser.url);
    const name = `${viewport.width} x ${viewport.height} at ${viewport.deviceScaleFactor}`;
    assert.deepEqual(sheets.filter((sheet) => !sheet.startsWith(`${expected}/`)), [], `${name}: no other density`);
    assert.equal(new Set(sheets).size, 10, `${name}: the five sheets of ${expected} and their pictures: ${sheets}`);
    await page.page.browserContext().close();
  }
});

test("the status line says the screen shown, each turn, a life back and one lost, and the copied share text", async () => {
  const page = await browser.newPage(PHONE, folder("status-page"));
  await page.recordStatusLine();
  await page.open(browser.url);
  const { map, popup } = await headlessScreens(page, "status");
  const save = saveWithLifeComing(folder("status-save"), 4);
  await page.storeFile("/save/UserDefault.sqlite", save.bytes);
  await page.storeFile("/save/UserDefault.sqlite-wal", null);
  await page.open();
  await page.waitForSaid(["The stage map", "A life back: 5 now"]);
  await page.tapThrough(map, popup);
  await page.waitForSaid(["Settings"]);
  // This browser has no share sheet: the text goes to the clipboard, and a note says so.
  await page.page.browserContext().overridePermissions(browser.url, ["clipboard-read", "clipboard-sanitized-write"]);
  await page.tap(centre(popup.tap));
  await page.waitForSaid(["Copied to the clipboard: "]);

  // Stage 2 by keys (Esc closes the popup, Enter opens the newest stage and plays it), a turn,
  // then given up from the settings popup: a life goes.
  const game = new Headless(binary, pixelsOf(page), save.dir, folder("status-frames"));
  for (const key of ["Enter", "Enter"]) {
    game.send(`key ${key}`);
    game.send("wait 1.5");
  }
  game.send("key 1");
  game.send("wait 1");
  game.send("key Escape");
  game.send("wait 1");
  const restart = itemShowing(await game.dump(), "main_pause_restart.png").box;
  const paused = new Step("the stage's settings popup", restart, restart, await game.shot("paused"));
  game.tap(restart);
  game.send("wait 1");
  const giveUp = itemShowing(await game.dump(), "main_misslife_btn.png").box;
  const asked = new Step("the give-up dialog", giveUp, giveUp, await game.shot("give-up"));
  await game.close();
  for (const key of ["Escape", "Enter", "Enter"]) {
    await page.page.keyboard.press(key);
    await sleep(1500);
  }
  await page.page.keyboard.press("1");
  await page.waitForSaid(["Stage 2, aim for", "Stage 2", "Turn 1 of "]);
  await page.page.keyboard.press("Escape");
  await page.tapThrough(paused, asked);
  await page.waitForSaid(["Give up this stage?"]);
  await page.tap(centre(giveUp));
  await page.waitForSaid(["A life lost: 4 left"]);
  assert.deepEqual(page.errors, [], "the console shows no error");
  await page.page.browserContext().close();
});

// Loses the canvas's WebGL context through WEBGL_lose_context; `restore`: asks it back after a second.
async function loseContext(page, restore) {
  await page.page.evaluate(async (restoreIt) => {
    const canvas = document.getElementById("canvas");
    const context = canvas.getContext("webgl2") || canvas.getContext("webgl");
    const extension = context.getExtension("WEBGL_lose_context");
    extension.loseContext();
    if (!restoreIt) return;
    await new Promise((resolve) => setTimeout(resolve, 1000));
    extension.restoreContext();
  }, restore);
}

test("a lost WebGL context: the whole picture comes back with the game as it was, on WebGL or else on the 2D canvas", async () => {
  for (const { restore, line } of [
    { restore: true, line: "the WebGL context came back" },
    { restore: false, line: "drawing with the software renderer" },
  ]) {
    const page = await browser.newPage(PHONE, folder("context-page"));
    await page.open(browser.url);
    const { map, dialog, pin } = await headlessScreens(page, "context");
    await page.tapThrough(new Step("the map", pin, pin, map.reference), dialog);
    await loseContext(page, restore);
    // The dialog still open, over the map, drawn whole, by the renderer expected.
    await page.waitFor(dialog);
    await page.waitFor(new Step("the map beside the dialog", null, [0, 0, 320, 60], dialog.reference));
    await page.waitForLine(line);
    await page.tap([160, 8]);
    await page.waitFor(map);
    await page.tapThrough(new Step("the map", pin, pin, map.reference), dialog);
    assert.deepEqual(page.errors, [], `${line}: the console shows no error`);
    await page.page.browserContext().close();
  }
});

test("the dim behind a dialog darkens the strips under the notch and over the home bar, and the side bars", async () => {
  const cases = [
    { viewport: PHONE, insets: { top: 47, bottom: 34, left: 0, right: 0 },
      points: [["the notch's strip", 195, 20], ["the home bar's strip", 195, 844 - 15]] },
    // A touch screen held sideways shows the upright game between bars.
    { viewport: { width: 1000, height: 700, deviceScaleFactor: 1, hasTouch: true }, insets: null,
      points: [["the side bar", 5, 350]] },
  ];
  for (const { viewport, insets, points } of cases) {
    const page = await browser.newPage(viewport, folder("dim-page"));
    if (insets) {
      const session = await page.page.createCDPSession();
      await session.send("Emulation.setSafeAreaInsetsOverride", { insets });
    }
    await page.open(browser.url);
    const colours = async () => {
      const whole = PNG.sync.read(Buffer.from(await page.page.screenshot({ type: "png" })));
      return points.map(([, x, y]) => [0, 1, 2].map((k) => whole.data[4 * (y * whole.width + x) + k]));
    };
    // Esc opens the settings popup on the map and closes it again; the dim fades in a quarter second.
    const pressEscape = async () => {
      await page.page.keyboard.press("Escape");
      await sleep(1000);
    };
    await sleep(1000);
    const bright = await colours();
    await pressEscape();
    const dimmed = await colours();
    for (const [i, [name]] of points.entries()) {
      const expected = bright[i].map((value) => value * (1 - DIMMING));
      assert.ok(dimmed[i].every((value, k) => Math.abs(value - expected[k]) <= 3),
        `${name}: ${dimmed[i]} under the dim, ${expected} expected (bright ${bright[i]})`);
    }
    await pressEscape();
    assert.deepEqual(await colours(), bright, "bright again once the popup closed");
    assert.deepEqual(page.errors, [], "the console shows no error");
    await page.page.browserContext().close();
  }
});
