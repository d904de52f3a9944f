"use strict";
// The browser build's figures beside the desktop program's, in one run: download size (raw,
// gzip and brotli), the bytes a first visit moves (the page and its service worker's install),
// navigation to the first drawn frame in headless chromium (warm: a new profile in a running
// browser; cold: a new browser process with a new profile, as a first visit is), the page's
// main-thread time and the browser's CPU time per 10 s on the still map and board, and the
// time of a drawn frame's step (director frame, drawing, present) on the stage map and on the
// 15 x 15 board of stage 100; then the desktop's bench_render figures of the same screens.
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

// The size of a file compressed as serve.js sends it: its copy beside it, else made here.
function compressedSize(file, suffix, compress) {
  return fs.existsSync(file + suffix) ? fs.statSync(file + suffix).size : compress(fs.readFileSync(file)).length;
}

function sizes(site, fonts) {
  const rows = [];
  // The files beside the page; the folders of denser sheets are fetched only by denser screens.
  const files = fs.readdirSync(site).filter((name) => !/\.(br|gz)$/.test(name) && fs.statSync(path.join(site, name)).isFile());
  for (const name of files.sort()) {
    const file = path.join(site, name);
    rows.push([name, fs.statSync(file).size,
      compressedSize(file, ".gz", (bytes) => zlib.gzipSync(bytes, { level: 9 })),
      compressedSize(file, ".br", (bytes) => zlib.brotliCompressSync(bytes))]);
  }
  console.log("| File | Size | gzip | brotli |\n|---|---|---|---|");
  for (const [name, ...row] of rows) console.log(`| \`${name}\` | ${row.map(kilobytes).join(" | ")} |`);
  const totals = [1, 2, 3].map((column) => rows.reduce((sum, row) => sum + row[column], 0));
  console.log(`| all | ${totals.map(kilobytes).join(" | ")} |`);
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

function firstFrameTime(page) {
  return page.page.evaluate(() => performance.getEntriesByName("tessolin-first-frame")[0].startTime);
}

function times(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return `${values.map((t) => t.toFixed(0)).join(", ")} ms (median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)})`;
}

async function firstFrames(browser) {
  const warm = [];
  for (let load = 0; load < LOADS; load++) {
    const page = await browser.newPage(VIEWPORT, "/tmp");
    await page.open(browser.url);
    warm.push(await firstFrameTime(page));
    await page.page.browserContext().close();
  }
  console.log(`navigation to first drawn frame, warm (a new profile in a running browser): ${times(warm)}`);
}

// Each load in a browser process of its own, with a profile of its own.
async function coldFirstFrames(site) {
  const cold = [];
  for (let load = 0; load < LOADS; load++) {
    const browser = await Browser.open(site);
    try {
      const page = await browser.newPage(VIEWPORT, "/tmp");
      await page.open(browser.url);
      cold.push(await firstFrameTime(page));
    } finally {
      await browser.close();
    }
  }
  console.log(`navigation to first drawn frame, cold (a new browser process and profile): ${times(cold)}`);
}

// What the server sends for a first visit, up to the service worker's install.
async function firstVisitBytes(browser) {
  const page = await browser.newPage(VIEWPORT, "/tmp");
  browser.answers.length = 0;
  await page.open(browser.url);
  await page.page.evaluate(() => navigator.serviceWorker.ready);
  await sleep(1000);
  const sent = browser.answers.reduce((sum, answer) => sum + answer.bytes, 0);
  const counts = {};
  for (const answer of browser.answers) counts[answer.status] = (counts[answer.status] || 0) + 1;
  console.log(`first visit (page and service worker install): ${kilobytes(sent)} (${sent} bytes) sent in ${browser.answers.length} answers ` +
    `(${Object.entries(counts).map(([status, n]) => `${n} x ${status}`).join(", ")})`);
  await page.page.browserContext().close();
}

const CLOCK_TICKS_PER_SECOND = Number(childProcess.execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

// CPU time in ms of the browser's processes together (the page's, the GPU process where WebGL
// draws, the others), from /proc.
function browserCpuMs(browser) {
  const processes = new Map();
  for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    } catch {
      continue;  // ended meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    processes.set(Number(pid), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
  }
  const inBrowser = (pid) => {
    for (let at = pid; at > 1; at = processes.get(at) ? processes.get(at).parent : 0)
      if (at === browser.chromium.process().pid) return true;
    return false;
  };
  let ticks = 0;
  for (const [pid, { ticks: own }] of processes) if (inBrowser(pid)) ticks += own;
  return (ticks * 1000) / CLOCK_TICKS_PER_SECOND;
}

// The page's main-thread time (DevTools' TaskDuration) and the CPU time of all the browser's
// processes over 10 s while nothing is touched.
async function idleTime(browser, page, name) {
  const devtools = await page.page.createCDPSession();
  await devtools.send("Performance.enable");
  const busy = async () => (await devtools.send("Performance.getMetrics")).metrics
    .find((metric) => metric.name === "TaskDuration").value;
  const start = await busy();
  const cpuStart = browserCpuMs(browser);
  await sleep(10000);
  const cpu = browserCpuMs(browser) - cpuStart;
  console.log(`${name}, page main thread per 10 s: ${((await busy()) - start) * 1000 | 0} ms; ` +
    `browser's processes: ${cpu | 0} ms of CPU`);
  await devtools.detach();
}

// Step times of the frames drawn while `act` runs.
async function frameTimes(page, act) {
  await page.page.evaluate(() => { Module.tessolinFrameMs.length = 0; });
  await act();
  return page.page.evaluate(() => [...Module.tessolinFrameMs]);
}

// The map and the board of stage 100: their idle time, with the sound on or off, and (with
// the sound on) the steps of their drawn frames.
async function boardFrames(browser, binary, work, sound) {
  const save = lateSave(work, sound);
  const quiet = sound ? "" : ", sound off";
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
  await idleTime(browser, page, `still map (stage 100 in view${quiet})`);
  for (const step of [map, target]) {
    await page.waitFor(step);
    await page.tap(centre(step.tap));
  }
  await page.waitFor(board);
  await sleep(2000);
  await idleTime(browser, page, `still 15 x 15 board${quiet}`);
  if (!sound) return;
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
    await firstVisitBytes(browser);
    await firstFrames(browser);
    await boardFrames(browser, binary, work, true);
    await boardFrames(browser, binary, work, false);
  } finally {
    await browser.close();
  }
  await coldFirstFrames(site);
  const bench = childProcess.execFileSync(option("--bench"), [
    "--benchmark_filter=BM_MapScreenFirstPosition|BM_MapScreenChangesOnly|BM_BoardScreen15x15|BM_StartupToFirstFrame",
  ], { encoding: "utf8" });
  console.log("desktop, same run:\n" + bench.split("\n").filter((line) => line.startsWith("BM_")).join("\n"));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
