"use strict";
// Opening a stage and showing a stage's result in the page on a phone's CPU (DevTools' CPU
// throttling, four times slower): from the tap on the stage's pin to its board shown, and from
// the last move of stage 1 to its result dialog shown, the page's main thread runs no long task
// over 50 ms (the browser's PerformanceObserver for long tasks), since the sheets were decoded
// while the map was idle after the launch.
//
// node opening.test.js --site BUILD/web --binary BUILD/desktop/tessolin --work DIR
const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const {
  Browser, Headless, freshFolder, Step, browserToBoard, find, headlessGuidedMoves, headlessToBoard,
  itemShowing, lateSave, option, sleep,
} = require("./support.js");

const VIEWPORT = { width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true };
const THROTTLING = 4;
const LONG_TASK_MS = 50;
// A loaded machine (a CI runner of two cores) lengthens tasks at random; a task that the page
// itself makes too long does so every time. The best of these tries is judged.
const TRIES = 3;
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

// Keeps the page's long tasks in window.tessolinLongTasks, from its first script on.
async function watchLongTasks(page) {
  await page.page.evaluateOnNewDocument(() => {
    window.tessolinLongTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.tessolinLongTasks.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ type: "longtask", buffered: true });
  });
}

async function throttle(page) {
  const devtools = await page.page.createCDPSession();
  await devtools.send("Emulation.setCPUThrottlingRate", { rate: THROTTLING });
}

function now(page) {
  return page.page.evaluate(() => performance.now());
}

// The longest of the page's tasks since `from` (ms, by the page's clock), 0 for none.
function longestTaskSince(page, from) {
  return page.page.evaluate(
    (start) => Math.max(0, ...window.tessolinLongTasks.filter((task) => task.start >= start).map((task) => task.duration)),
    from);
}

// The longest task of the page's main thread, in ms, from the tap on the pin until the board
// has shown for a second.
async function longestTaskOfOpening(page, { map, dialog, board }) {
  await page.open();
  await page.waitFor(map);
  await sleep(LAUNCH_SETTLE_MS);
  const start = await now(page);
  await page.tapThrough(map, dialog);
  await page.tapThrough(dialog, board);
  await sleep(1000);
  return longestTaskSince(page, start);
}

test("a stage opens on a throttled CPU without a long task", async (t) => {
  const page = await browser.newPage(VIEWPORT, freshFolder(work, "opening-page"));
  await watchLongTasks(page);
  await page.open(browser.url);
  const save = lateSave(freshFolder(work, "opening-save"));
  await page.storeFile("/save/UserDefault.sqlite", save.bytes);
  await page.storeFile("/save/UserDefault.sqlite-wal", null);
  const steps = await headlessSteps(`${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`, save);
  await throttle(page);

  const longest = [];
  for (let opening = 0; opening < TRIES; ++opening) longest.push(await longestTaskOfOpening(page, steps));
  const seen = `the longest task while stage 100 opened, in each of ${TRIES} openings: ` +
    `${longest.map(Math.round).join(", ")} ms`;
  t.diagnostic(seen);
  assert.ok(Math.min(...longest) <= LONG_TASK_MS, seen);
  assert.deepEqual(page.errors, [], "the console shows no error");
});

// Stage 1 of a new player in the headless run: the road to its board, its guided moves and its
// result dialog.
async function headlessStageOne(pixels) {
  const game = new Headless(binary, pixels, freshFolder(work, "result-save"), freshFolder(work, "result-frames"));
  const road = [];
  await headlessToBoard(game, road);
  const moves = [];
  await headlessGuidedMoves(game, moves);
  game.send("wait 2.5");
  const next = itemShowing(find(await game.dump(), "ClearLayer"), "ending_back.png").box;
  const result = new Step("the result dialog", next, next, await game.shot("result"));
  await game.close();
  return { road, moves, result };
}

// The longest task, in ms, from stage 1's last move in a new player's page until its result
// dialog has shown for a second.
async function longestTaskOfResult({ road, moves, result }) {
  const page = await browser.newPage(VIEWPORT, freshFolder(work, "result-page"));
  await watchLongTasks(page);
  await page.open(browser.url);
  await throttle(page);
  await browserToBoard(page, road, moves[0]);
  for (const [number, move] of moves.slice(0, -1).entries()) await page.tapThrough(move, moves[number + 1]);
  const last = moves[moves.length - 1];
  await page.waitFor(last);
  const start = await now(page);
  await page.tapThrough(last, result);
  await sleep(1000);
  const longest = await longestTaskSince(page, start);
  assert.deepEqual(page.errors, [], "the console shows no error");
  await page.page.browserContext().close();
  return longest;
}

test("a stage's result shows on a throttled CPU without a long task", async (t) => {
  const probe = await browser.newPage(VIEWPORT, freshFolder(work, "result-probe"));
  await probe.open(browser.url);
  const steps = await headlessStageOne(`${probe.canvas.pixelWidth}x${probe.canvas.pixelHeight}`);
  await probe.page.browserContext().close();
  const longest = [];
  for (let attempt = 0; attempt < TRIES; ++attempt) longest.push(await longestTaskOfResult(steps));
  const seen = `the longest task while stage 1's result showed, in each of ${TRIES} tries: ` +
    `${longest.map(Math.round).join(", ")} ms`;
  t.diagnostic(seen);
  assert.ok(Math.min(...longest) <= LONG_TASK_MS, seen);
});
