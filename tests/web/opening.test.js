"use strict";
// Opening a stage in the page on a phone's CPU (DevTools' CPU throttling, four times slower):
// from the tap on the stage's pin to its board shown, the page's main thread runs no long task
// over 50 ms (the browser's PerformanceObserver for long tasks), since the sheets were decoded
// while the map was idle after the launch.
//
// node opening.test.js --site BUILD/web --binary BUILD/desktop/tessolin --work DIR
const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const { Browser, Headless, freshFolder, Step, find, lateSave, option, sleep } = require("./support.js");

const VIEWPORT = { width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true };
const THROTTLING = 4;
const LONG_TASK_MS = 50;
// A loaded machine (a CI runner of two cores) lengthens tasks at random; a task that the page
// itself makes too long does so in every opening. The best of these openings is judged.
const OPENINGS = 3;
// Time for the launch's decoding of the sheets, one a frame of the map, at the throttled speed.
const LAUNCH_SETTLE_MS = 6000;

const site = option("--site");
const binary = option("--binary");
const work = option("--work");
let browser;

before(async () => {
  browser = await Browser.open(site);
});

after(async () => {
  if (browser) await browser.close();
});

// The map at stage 100, its dialog and its board in the headless run.
async function headlessSteps(pixels, save) {
  const game = new Headless(binary, pixels, save.dir, freshFolder(work, "opening-frames"));
  game.send("wait 1");
  const pin = find(find(await game.dump(), "SelectionLayer"), "MenuItemSprite", { tag: 100 }).box;
  const map = new Step("the map at stage 100", pin, pin, await game.shot("map"));
  game.tap(pin);
  game.send("wait 1");
  const play = find(find(await game.dump(), "TargetLayer"), "MenuItemSprite").box;
  const dialog = new Step("the stage 100 dialog", play, play, await game.shot("dialog"));
  game.tap(play);
  game.send("wait 1.5");
  const button = find(find(find(await game.dump(), "GameLayer"), "Menu", { tag: 4 }), "MenuItemSprite", { tag: 5 }).box;
  const board = new Step("the stage 100 board", button, button, await game.shot("board"));
  await game.close();
  return { map, dialog, board };
}

// The longest task of the page's main thread, in ms, from the tap on the pin until the board
// has shown for a second.
async function longestTaskOfOpening(page, { map, dialog, board }) {
  await page.open();
  await page.waitFor(map);
  await sleep(LAUNCH_SETTLE_MS);
  const start = await page.page.evaluate(() => performance.now());
  await page.tapThrough(map, dialog);
  await page.tapThrough(dialog, board);
  await sleep(1000);
  return page.page.evaluate(
    (from) => Math.max(0, ...window.tessolinLongTasks.filter((task) => task.start >= from).map((task) => task.duration)),
    start);
}

test("a stage opens on a throttled CPU without a long task", async (t) => {
  const page = await browser.newPage(VIEWPORT, freshFolder(work, "opening-page"));
  await page.page.evaluateOnNewDocument(() => {
    window.tessolinLongTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.tessolinLongTasks.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ type: "longtask", buffered: true });
  });
  await page.open(browser.url);
  const save = lateSave(freshFolder(work, "opening-save"));
  await page.storeFile("/save/UserDefault.sqlite", save.bytes);
  await page.storeFile("/save/UserDefault.sqlite-wal", null);
  const steps = await headlessSteps(`${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`, save);
  const devtools = await page.page.createCDPSession();
  await devtools.send("Emulation.setCPUThrottlingRate", { rate: THROTTLING });

  const longest = [];
  for (let opening = 0; opening < OPENINGS; ++opening) longest.push(await longestTaskOfOpening(page, steps));
  const seen = `the longest task while stage 100 opened, in each of ${OPENINGS} openings: ` +
    `${longest.map(Math.round).join(", ")} ms`;
  t.diagnostic(seen);
  assert.ok(Math.min(...longest) <= LONG_TASK_MS, seen);
  assert.deepEqual(page.errors, [], "the console shows no error");
});
