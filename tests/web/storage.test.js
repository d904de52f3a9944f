"use strict";
// The page's save when the browser's storage is hostile: a quota too small for the save, no
// IndexedDB at all, and two tabs of the game in one profile. The game must go on drawing, say
// what it cannot keep, and lose nothing it could keep.
//
// node storage.test.js --site BUILD/web --binary BUILD/desktop/tessolin --work DIR
const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const {
  Browser, Headless, freshFolder, Step, find, lateSave, option, regionDifference, sleep, storedBestStage, REGION_TOLERANCE,
  STEP_TIMEOUT_MS,
} = require("./support.js");

const VIEWPORT = { width: 360, height: 640, deviceScaleFactor: 1, hasTouch: true };
// Where the game's notes show (design points): a band near the bottom of the screen.
const NOTE_BAND = [40, 30, 240, 16];

const site = option("--site");
const binary = option("--binary");
const work = option("--work");
let browser;

function folder(name) {
  return freshFolder(work, name);
}

// The stage map as the headless run shows it for a save folder (a fresh one by default), with
// the pin of the stage it opens at.
async function headlessMap(pixels, name, save = folder(`${name}-save`), stage = 1) {
  const game = new Headless(binary, pixels, save, folder(`${name}-frames`));
  game.send("wait 1");
  const pin = find(find(await game.dump(), "SelectionLayer"), "MenuItemSprite", { tag: stage }).box;
  const map = new Step(`the map (${name})`, pin, pin, await game.shot("map"));
  await game.close();
  return map;
}

function pixelsOf(page) {
  return `${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`;
}

// Waits until the note band differs from the map without a note (a note shows), then until it
// matches again (the note is gone): the game kept drawing all along.
async function waitForNote(page, map) {
  const deadline = Date.now() + STEP_TIMEOUT_MS;
  while (regionDifference(await page.screenshot(), map.reference, NOTE_BAND) < REGION_TOLERANCE) {
    if (Date.now() > deadline) throw new Error("no note showed");
    await sleep(100);
  }
  await page.waitFor(new Step("the map once the note faded", null, NOTE_BAND, map.reference));
}

before(async () => {
  browser = await Browser.open(site);
});

after(async () => {
  if (browser) await browser.close();
});

test("a quota too small for the save: the game plays on, says so once, and stores it once there is room", async () => {
  const page = await browser.newPage(VIEWPORT, folder("quota-page"));
  const devtools = await page.page.createCDPSession();
  const origin = new URL(browser.url).origin;
  await devtools.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 4096 });
  await page.open(browser.url);
  const map = await headlessMap(pixelsOf(page), "quota");
  await page.waitForLine("storage: cannot store the game");
  await waitForNote(page, map);
  await page.waitFor(map);

  // Told once: the next refused copy shows no note.
  const refusals = () => page.lines.filter((line) => line.includes("storage: cannot store the game")).length;
  const seen = refusals();
  const deadline = Date.now() + STEP_TIMEOUT_MS;
  while (refusals() === seen) {
    assert.ok(Date.now() < deadline, "the refused copy is tried again");
    assert.ok(regionDifference(await page.screenshot(), map.reference, NOTE_BAND) < REGION_TOLERANCE,
      "no second note while the copy is refused again");
    await sleep(250);
  }

  await devtools.send("Storage.overrideQuotaForOrigin", { origin });
  const stored = Date.now() + STEP_TIMEOUT_MS;
  while (!(await page.storedFile("/save/UserDefault.sqlite"))) {
    assert.ok(Date.now() < stored, "the save is stored once the quota allows it");
    await sleep(1000);
  }
  assert.deepEqual(page.errors, [], "the console shows no error");
});

test("without IndexedDB the game runs for this visit and says so", async () => {
  const page = await browser.newPage(VIEWPORT, folder("no-idb-page"));
  await page.page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, "indexedDB", { value: undefined, configurable: true });
  });
  await page.open(browser.url);
  const map = await headlessMap(pixelsOf(page), "no-idb");
  assert.ok(page.lines.some((line) => line.includes("storage: no IndexedDB")), page.lines.join("\n"));
  await waitForNote(page, map);
  await page.waitFor(map);
  assert.deepEqual(page.errors, [], "the console shows no error");
});

test("two tabs: the newer owns the save, the older says so and reads the save again when it takes over", async () => {
  const older = await browser.newPage(VIEWPORT, folder("older-page"));
  await older.open(browser.url);
  const pixels = pixelsOf(older);
  const fresh = await headlessMap(pixels, "fresh");
  await older.waitFor(fresh);

  const newer = await browser.newPage(VIEWPORT, folder("newer-page"), older);
  await newer.open(browser.url);
  await older.page.waitForSelector("#elsewhere:not([hidden])");
  assert.equal(await older.page.evaluate(() => Module.tessolinOwnsSave), false);
  assert.equal(await newer.page.evaluate(() => Module.tessolinOwnsSave), true);

  // Progress made in the newer tab: a save at stage 100, as if it had played that far.
  const late = lateSave(folder("late"));
  const lateMap = await headlessMap(pixels, "late", late.dir, 100);
  await newer.storeFile("/save/UserDefault.sqlite", late.bytes);
  await newer.storeFile("/save/UserDefault.sqlite-wal", null);
  await newer.open();
  await newer.waitFor(new Step("the map at stage 100", null, lateMap.probe, lateMap.reference));

  // The older tab, tapped again, takes over: it shows the newer tab's progress and keeps it.
  await older.page.bringToFront();
  await Promise.all([older.page.waitForNavigation(), older.page.mouse.click(VIEWPORT.width / 2, VIEWPORT.height / 2)]);
  await older.page.waitForFunction("Module.tessolinFrames > 0 && Module.tessolinOwnsSave", { timeout: STEP_TIMEOUT_MS });
  await older.waitFor(new Step("the older tab at stage 100", null, lateMap.probe, lateMap.reference));
  await newer.page.waitForSelector("#elsewhere:not([hidden])");
  await sleep(1000);
  assert.equal(await storedBestStage(older, folder("read-back")), 99, "the stored save keeps stage 99");
  assert.deepEqual([...older.errors, ...newer.errors], [], "the console shows no error");
});
