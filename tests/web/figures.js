"use strict";
// The browser build's figures beside the desktop program's, in one run: download size (raw and
// as served, gzip), navigation to the first drawn frame in headless chromium, and the time of a
// drawn frame's step (director frame, drawing, present) on the stage map and on the 15 x 15 board
// of stage 100; then the desktop's bench_render figures of the same screens.
//
// node figures.js --site BUILD/web --fonts BUILD/web-cmake/web/fonts --binary BUILD/desktop/tessolin
//   --bench BUILD/bench/bench_render --work DIR
const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { Browser, Headless, Step, centre, find, lateSave, option, sleep } = require("./support.js");

const VIEWPORT = { width: 320, height: 568, deviceScaleFactor: 2, hasTouch: true };
const WINDOW = "640x1136";
const LOADS = 5;

function kilobytes(bytes) {
  return `${(bytes / 1024).toFixed(0)} KB`;
}

function sizes(site, fonts) {
  const rows = [];
  for (const name of fs.readdirSync(site).sort()) {
    const bytes = fs.readFileSync(path.join(site, name));
    rows.push([name, bytes.length, zlib.gzipSync(bytes, { level: 9 }).length]);
  }
  console.log("| File | Size | Served (gzip) |\n|---|---|---|");
  for (const [name, raw, gzip] of rows) console.log(`| \`${name}\` | ${kilobytes(raw)} | ${kilobytes(gzip)} |`);
  const total = rows.reduce((sum, row) => sum + row[1], 0);
  const served = rows.reduce((sum, row) => sum + row[2], 0);
  console.log(`| all | ${kilobytes(total)} | ${kilobytes(served)} |`);
  for (const name of fs.readdirSync(fonts).sort()) {
    console.log(`font in tessolin.data: ${name} ${kilobytes(fs.statSync(path.join(fonts, name)).size)}`);
  }
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (share) => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
  return `median ${at(0.5).toFixed(2)}, 95th percentile ${at(0.95).toFixed(2)}, max ${sorted[sorted.length - 1].toFixed(2)} ` +
    `(${sorted.length} frames)`;
}

async function firstFrames(browser) {
  const times = [];
  for (let load = 0; load < LOADS; load++) {
    const page = await browser.newPage(VIEWPORT, "/tmp");
    await page.open(browser.url);
    times.push(await page.page.evaluate(() => performance.getEntriesByName("tessolin-first-frame")[0].startTime));
    await page.page.browserContext().close();
  }
  console.log(`navigation to first drawn frame, ${LOADS} fresh profiles: ${times.map((t) => t.toFixed(0)).join(", ")} ms`);
}

// Step times of the frames drawn while `act` runs.
async function frameTimes(page, act) {
  await page.page.evaluate(() => { Module.tessolinFrameMs.length = 0; });
  await act();
  return page.page.evaluate(() => [...Module.tessolinFrameMs]);
}

async function boardFrames(browser, binary, work) {
  const save = lateSave(work);
  const page = await browser.newPage(VIEWPORT, work);
  await page.open(browser.url);
  await page.storeFile("/save/UserDefault.sqlite", save.bytes);
  await page.storeFile("/save/UserDefault.sqlite-wal", null);
  await page.open();

  const game = new Headless(binary, WINDOW, save.dir, work);
  game.send("wait 1");
  const pin = find(find(await game.dump(), "SelectionLayer"), "MenuItemSprite", { tag: 100 }).box;
  const map = new Step("the map at stage 100", pin, pin, await game.shot("late-map"));
  game.tap(pin);
  game.send("wait 1");
  const play = find(find(await game.dump(), "TargetLayer"), "MenuItemSprite").box;
  const target = new Step("the stage 100 dialog", play, play, await game.shot("late-target"));
  game.tap(play);
  game.send("wait 1.5");
  const tree = await game.dump();
  const menu = find(find(tree, "GameLayer"), "Menu", { tag: 4 });
  const buttons = [1, 2, 3, 4, 5].map((colour) => find(menu, "MenuItemSprite", { tag: 4 + colour }).box);
  const board = new Step("the 15 x 15 board", buttons[0], buttons[0], await game.shot("late-board"));
  await game.close();

  const mapTimes = await frameTimes(page, async () => {
    await page.waitFor(map);
    await sleep(3000);
  });
  for (const step of [map, target]) {
    await page.waitFor(step);
    await page.tap(centre(step.tap));
  }
  await page.waitFor(board);
  const boardTimes = await frameTimes(page, async () => {
    for (let tap = 0; tap < 12; tap++) {
      await page.tap(centre(buttons[tap % 5]));
      await sleep(400);
    }
  });
  console.log(`map (stage 100 in view), drawn frame step in ms: ${summary(mapTimes)}`);
  console.log(`15 x 15 board while its blocks grow and turn, drawn frame step in ms: ${summary(boardTimes)}`);
  if (page.errors.length) console.log(`console errors: ${page.errors.join("; ")}`);
}

async function main() {
  const site = option("--site");
  const work = option("--work");
  const binary = option("--binary");
  fs.mkdirSync(work, { recursive: true });
  sizes(site, option("--fonts"));
  const browser = await Browser.open(site);
  try {
    await firstFrames(browser);
    await boardFrames(browser, binary, work);
  } finally {
    await browser.close();
  }
  const bench = childProcess.execFileSync(option("--bench"), [
    "--benchmark_filter=BM_MapScreenFirstPosition|BM_MapScreenChangesOnly|BM_BoardScreen15x15|BM_StartupToFirstFrame",
  ], { encoding: "utf8" });
  console.log("desktop, same run:\n" + bench.split("\n").filter((line) => line.startsWith("BM_")).join("\n"));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
