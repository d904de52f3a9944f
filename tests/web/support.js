"use strict";
// What the browser road tests share: the headless runner as the reference of every screen,
// pictures in design points, the served page in headless chromium.
const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const readline = require("readline");
const puppeteer = require("puppeteer-core");
const { PNG } = require("pngjs");
const { serve } = require("../../web/serve.js");

const DESIGN_WIDTH = 320;
const CHROMIUM = "/usr/bin/chromium";
// Longest wait for one step of a road; a step normally takes well under two seconds.
const STEP_TIMEOUT_MS = 60000;
// Mean difference per channel (0 to 255) under which a screen region counts as the one expected.
const REGION_TOLERANCE = 12;

function option(name) {
  const index = process.argv.indexOf(name);
  if (index < 0 || index + 1 >= process.argv.length) throw new Error(`missing ${name} DIR`);
  return path.resolve(process.argv[index + 1]);
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// A picture of the game's window; points are design points (origin bottom left, y up).
class Picture {
  constructor(png) {
    this.png = png;
    this.designHeight = (DESIGN_WIDTH * png.height) / png.width;
  }

  static read(file) {
    return new Picture(PNG.sync.read(fs.readFileSync(file)));
  }

  // The mean colour of the design point's square (one design point wide), so that renderers
  // that smooth edges a little differently still agree.
  at(x, y) {
    const { width, height, data } = this.png;
    const scale = width / DESIGN_WIDTH;
    const cx = (x * width) / DESIGN_WIDTH, cy = ((this.designHeight - y) * height) / this.designHeight;
    const sum = [0, 0, 0];
    let count = 0;
    for (let py = Math.floor(cy - scale / 2); py <= Math.floor(cy + scale / 2); py++) {
      for (let px = Math.floor(cx - scale / 2); px <= Math.floor(cx + scale / 2); px++) {
        const offset = 4 * (Math.min(height - 1, Math.max(0, py)) * width + Math.min(width - 1, Math.max(0, px)));
        for (let k = 0; k < 3; k++) sum[k] += data[offset + k];
        count++;
      }
    }
    return sum.map((value) => value / count);
  }
}

function centre([x, y, w, h]) {
  return [x + w / 2, y + h / 2];
}

function pixelDifference(a, b) {
  return Math.max(...a.map((value, i) => Math.abs(value - b[i])));
}

// Mean difference per channel over a grid of points in the inner part of a design box.
function regionDifference(picture, reference, [x, y, w, h]) {
  let total = 0;
  let count = 0;
  for (let i = 0; i < 8; i++) {
    for (let j = 0; j < 8; j++) {
      const point = [x + w * (0.2 + (0.6 * i) / 7), y + h * (0.2 + (0.6 * j) / 7)];
      const seen = picture.at(...point);
      const expected = reference.at(...point);
      total += seen.reduce((sum, value, k) => sum + Math.abs(value - expected[k]), 0);
      count += 3;
    }
  }
  return total / count;
}

function* nodes(tree) {
  yield tree;
  for (const child of tree.children || []) yield* nodes(child);
}

function find(tree, type, { tag, frame } = {}) {
  for (const node of nodes(tree)) {
    if (node.type === type && (tag === undefined || node.tag === tag) && (frame === undefined || node.frame === frame))
      return node;
  }
  throw new Error(`the headless run shows no ${type} (tag ${tag}, frame ${frame})`);
}

// The menu item whose picture is the sprite frame `frame`.
function itemShowing(tree, frame) {
  for (const node of nodes(tree)) {
    if (node.type === "MenuItemSprite" && node.children.some((child) => child.frame === frame)) return node;
  }
  throw new Error(`the headless run shows no button with the picture ${frame}`);
}

// The game in the headless runner, conversing through `--script -`: the reference for where
// each button is and how each screen looks.
class Headless {
  // With an epoch, the run's wall clock starts there and its calendar is UTC's.
  constructor(binary, windowPixels, saveDir, shotsDir, language = "en", epoch = undefined) {
    this.shotsDir = shotsDir;
    const clock = epoch === undefined ? [] : ["--epoch", String(epoch)];
    const env = epoch === undefined ? process.env : { ...process.env, TZ: "UTC" };
    this.process = childProcess.spawn(binary, ["--headless", "--script", "-", "--lang", language,
      "--window", windowPixels, "--save", saveDir, ...clock], { stdio: ["pipe", "pipe", "ignore"], env });
    this.lines = [];
    this.waiting = null;
    this.exited = new Promise((resolve) => this.process.on("exit", (code) => resolve(code)));
    readline.createInterface({ input: this.process.stdout }).on("line", (line) => {
      this.lines.push(line);
      if (this.waiting) this.waiting();
    });
  }

  send(command) {
    this.process.stdin.write(command + "\n");
  }

  async dump() {
    this.send("dump -");
    const answer = [];
    for (;;) {
      while (this.lines.length === 0) {
        const stopped = await Promise.race([new Promise((resolve) => (this.waiting = resolve)), this.exited]);
        if (typeof stopped === "number") throw new Error("the headless run stopped before answering");
      }
      const line = this.lines.shift();
      if (line.trim() === "ok") return JSON.parse(answer.join("\n"));
      answer.push(line);
    }
  }

  async shot(name) {
    const file = path.join(this.shotsDir, `${name}.png`);
    this.send(`shot ${file}`);
    await this.dump(); // answered only after the shot is written
    return Picture.read(file);
  }

  tap(box) {
    const [x, y] = centre(box);
    this.send(`tap ${x.toFixed(2)} ${y.toFixed(2)}`);
  }

  async close() {
    this.send("quit");
    this.process.stdin.end();
    const code = await this.exited;
    if (code !== 0) throw new Error(`the headless run ended with status ${code}`);
  }
}

// A step of a browser road: the region that must match the headless frame, and where to tap then.
class Step {
  constructor(name, tap, probe, reference) {
    Object.assign(this, { name, tap, probe, reference });
  }
}

// Headless chromium with the served page (`flags` added to its command line); collects
// console errors and page errors. Every answer of the server is noted in `answers`.
class Browser {
  static async open(site, flags = []) {
    const browser = new Browser();
    browser.server = await serve(site, 0);
    browser.url = `http://127.0.0.1:${browser.server.address().port}/`;
    browser.answers = [];
    browser.server.on("request", (request, response) => response.on("finish", () => {
      browser.answers.push({ path: new URL(request.url, browser.url).pathname, status: response.statusCode,
        bytes: Number(response.getHeader("content-length") || 0) });
    }));
    browser.chromium = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true,
      // Root in CI has no user namespace for the sandbox; WebGL runs on SwiftShader headless.
      args: ["--no-sandbox", "--lang=en-US", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", ...flags],
      env: { ...process.env, LANG: "en_US.UTF-8" },
    });
    return browser;
  }

  // A fresh profile (its own storage) and a page in it with the viewport given, or another
  // page in the profile of `beside` (a GamePage). Screenshots of a step that timed out go to shotsDir.
  async newPage(viewport, shotsDir, beside) {
    const context = beside ? beside.page.browserContext() : await this.chromium.createBrowserContext();
    const page = await context.newPage();
    const game = new GamePage(page, shotsDir);
    await page.setViewport(viewport);
    return game;
  }

  async close() {
    await this.chromium.close();
    await new Promise((resolve) => this.server.close(resolve));
  }
}

// The game's page: the canvas in design points, taps by touch, screenshots of the canvas.
class GamePage {
  constructor(page, shotsDir) {
    this.page = page;
    this.shotsDir = shotsDir;
    this.errors = [];
    this.lines = [];
    page.on("console", (message) => {
      this.lines.push(message.text());
      if (message.type() === "error") this.errors.push(message.text());
    });
    page.on("pageerror", (error) => this.errors.push(String(error)));
  }

  // Opens (or reloads) the page and waits for its first drawn frame.
  async open(url) {
    if (url) this.url = url;
    if (url || this.page.url() !== this.url) await this.page.goto(this.url);
    else await this.page.reload();
    await this.page.waitForFunction("Module.tessolinFrames > 0", { timeout: STEP_TIMEOUT_MS });
    await this.measure();
  }

  // Where the canvas lies on the page and its size in pixels (again after the viewport changed).
  async measure() {
    this.canvas = await this.page.$eval("#canvas", (canvas) => {
      const rect = canvas.getBoundingClientRect();
      return { left: rect.left, top: rect.top, width: rect.width, height: rect.height,
        pixelWidth: canvas.width, pixelHeight: canvas.height };
    });
    this.designHeight = (DESIGN_WIDTH * this.canvas.pixelHeight) / this.canvas.pixelWidth;
  }

  // Replaces a file of the save folder in IndexedDB, where the page keeps it between visits
  // (emscripten's IDBFS: a database named after the folder, one record per file); null bytes
  // remove it. Meanwhile the browser shows another file of the site, not the game (which would
  // store its own copy over it).
  async storeFile(file, bytes) {
    await this.page.goto(new URL("manifest.webmanifest", this.url).href);
    await this.page.evaluate(async (name, contents) => {
      const folder = name.slice(0, name.lastIndexOf("/"));
      const db = await new Promise((resolve, reject) => {
        const request = indexedDB.open(folder);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      await new Promise((resolve, reject) => {
        const transaction = db.transaction("FILE_DATA", "readwrite");
        const files = transaction.objectStore("FILE_DATA");
        if (contents) files.put({ timestamp: new Date(), mode: 0o100644, contents: new Uint8Array(contents) }, name);
        else files.delete(name);
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
      });
      db.close();
    }, file, bytes ? [...bytes] : null);
  }

  // The bytes of a file of the save folder as stored in IndexedDB, or null; read from another
  // page of the same profile, so that this page's game goes on undisturbed.
  async storedFile(file) {
    const reader = await this.page.browserContext().newPage();
    await reader.goto(new URL("manifest.webmanifest", this.url).href);
    const bytes = await reader.evaluate(async (name) => {
      const db = await new Promise((resolve, reject) => {
        const request = indexedDB.open(name.slice(0, name.lastIndexOf("/")));
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      if (!db.objectStoreNames.contains("FILE_DATA")) return null;
      const entry = await new Promise((resolve, reject) => {
        const request = db.transaction("FILE_DATA").objectStore("FILE_DATA").get(name);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      db.close();
      return entry && entry.contents ? [...entry.contents] : null;
    }, file);
    await reader.close();
    return bytes && Buffer.from(bytes);
  }

  // Waits until the console showed a line containing `text`.
  async waitForLine(text) {
    const deadline = Date.now() + STEP_TIMEOUT_MS;
    while (!this.lines.some((line) => line.includes(text))) {
      if (Date.now() > deadline) throw new Error(`the console did not show "${text}"; it showed:\n${this.lines.join("\n")}`);
      await sleep(100);
    }
  }

  // From the next load on, keeps every text the page's status line says, in order.
  async recordStatusLine() {
    await this.page.evaluateOnNewDocument(() => {
      window.tessolinSaid = [];
      document.addEventListener("DOMContentLoaded", () => {
        const status = document.getElementById("note");
        if (!status) return;  // another file of the site
        new MutationObserver(() => window.tessolinSaid.push(status.textContent))
          .observe(status, { childList: true, characterData: true, subtree: true });
      });
    });
  }

  // Waits until the status line has said texts beginning with each of `expected`, in that
  // order, since the page last loaded (recordStatusLine).
  async waitForSaid(expected) {
    const deadline = Date.now() + STEP_TIMEOUT_MS;
    for (;;) {
      const said = await this.page.evaluate(() => window.tessolinSaid);
      let next = 0;
      for (const text of said) if (next < expected.length && text.startsWith(expected[next])) next++;
      if (next === expected.length) return;
      if (Date.now() > deadline) throw new Error(`the status line said ${JSON.stringify(said)}, not ${JSON.stringify(expected)}`);
      await sleep(200);
    }
  }

  async screenshot() {
    const { left, top, width, height } = this.canvas;
    const png = await this.page.screenshot({ clip: { x: left, y: top, width, height }, type: "png" });
    return new Picture(PNG.sync.read(Buffer.from(png)));
  }

  async tap([x, y]) {
    const scale = this.canvas.width / DESIGN_WIDTH;
    await this.page.touchscreen.tap(this.canvas.left + x * scale, this.canvas.top + (this.designHeight - y) * scale);
  }

  // Waits until the step's region matches its headless frame, calling `also` (if given) after
  // each look that did not match.
  async waitFor(step, also) {
    const deadline = Date.now() + STEP_TIMEOUT_MS;
    for (;;) {
      const mismatch = regionDifference(await this.screenshot(), step.reference, step.probe);
      if (mismatch < REGION_TOLERANCE) return;
      if (Date.now() > deadline) {
        const file = path.join(this.shotsDir, "timeout.png");
        fs.writeFileSync(file, PNG.sync.write((await this.screenshot()).png));
        throw new Error(`${step.name} did not show within ${STEP_TIMEOUT_MS / 1000} s ` +
          `(mean difference ${mismatch.toFixed(1)}); see ${file}`);
      }
      if (also) await also();
      await sleep(200);
    }
  }

  // Taps the step's control once it shows, and again while the step still shows unchanged two
  // seconds after a tap, until `nextStep` shows: on a loaded machine the picture of a control
  // can be on screen a frame before the game takes taps on it, as a player would tap again.
  async tapThrough(step, nextStep) {
    await this.waitFor(step);
    await this.tap(centre(step.tap));
    let lastTap = Date.now();
    await this.waitFor(nextStep, async () => {
      if (Date.now() - lastTap < 2000) return;
      if (regionDifference(await this.screenshot(), step.reference, step.probe) < REGION_TOLERANCE) {
        await this.tap(centre(step.tap));
        lastTap = Date.now();
      }
    });
  }

  // Waits out the help overlay's two-second lock and taps it closed, again while it stays open.
  async closeHelp(helpStep, nextStep) {
    await this.waitFor(helpStep);
    await sleep(2000);
    await this.tap(helpStep.tap);
    let lastTap = Date.now();
    await this.waitFor(nextStep, async () => {
      if (Date.now() - lastTap < 2000) return;
      if (regionDifference(await this.screenshot(), helpStep.reference, helpStep.probe) < REGION_TOLERANCE) {
        await this.tap(helpStep.tap);
        lastTap = Date.now();
      }
    });
  }
}

// A save whose best stage is 99, so that the map opens at stage 100 (15 x 15), with the sound
// on or off: the folder for the headless run and the database's bytes for the page.
function lateSave(work, sound = true) {
  const dir = path.join(work, "late-save");
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, "UserDefault.sqlite");
  childProcess.execFileSync("sqlite3", [file,
    "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER NOT NULL);" +
    "INSERT INTO entries VALUES ('Tessolin_BestStage', 'int', 99), ('Tessolin_CurrentStage', 'int', 100), " +
    `('Tessolin_Sound', 'bool', ${sound ? 1 : 0});`]);
  return { dir, bytes: fs.readFileSync(file) };
}

// The best stage that a page's save holds in IndexedDB (the database and its write-ahead log,
// copied into `work` to be read), or null.
async function storedBestStage(page, work) {
  const bytes = await page.storedFile("/save/UserDefault.sqlite");
  if (!bytes) return null;
  const log = await page.storedFile("/save/UserDefault.sqlite-wal");
  const file = path.join(work, "read-back.sqlite");
  fs.writeFileSync(file, bytes);
  if (log) fs.writeFileSync(`${file}-wal`, log);
  else fs.rmSync(`${file}-wal`, { force: true });
  const value = childProcess.execFileSync("sqlite3", [file,
    "SELECT value FROM entries WHERE key = 'Tessolin_BestStage';"], { encoding: "utf8" }).trim();
  return value === "" ? null : Number(value);
}

// An empty folder `name` under `parent`, made afresh.
function freshFolder(parent, name) {
  const dir = path.join(parent, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// Headless chromium never hides its pages: the page (a GamePage) is told it is hidden or shown.
function setHidden(page, hidden) {
  return page.page.evaluate((value) => {
    Object.defineProperty(document, "hidden", { value, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: value ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// Stage 1's guided moves, and where a tap closes its help overlay.
const GREEN = 3, BLUE = 4, ORANGE = 2, RED = 1;
const GUIDED_COLOURS = [GREEN, BLUE, ORANGE, RED, GREEN];
const HELP_TAP = [160, 300, 0, 0];

function colourButton(tree, colour) {
  return find(find(find(tree, "GameLayer"), "Menu", { tag: 4 }), "MenuItemSprite", { tag: 4 + colour }).box;
}

// Map, target dialog and help overlay of stage 1 in the headless run, up to the board.
async function headlessToBoard(game, steps) {
  game.send("wait 1");
  const pin = find(find(await game.dump(), "SelectionLayer"), "MenuItemSprite", { tag: 1 }).box;
  steps.push(new Step("the stage map", pin, pin, await game.shot("map")));
  game.tap(pin);
  game.send("wait 1");
  const play = find(find(await game.dump(), "TargetLayer"), "MenuItemSprite").box;
  steps.push(new Step("the stage 1 dialog", play, play, await game.shot("target")));
  game.tap(play);
  game.send("wait 1.5");
  const help = find(await game.dump(), "Sprite", { frame: "help_en.png" }).box;
  steps.push(new Step("the help overlay", HELP_TAP, help, await game.shot("help")));
  game.send("wait 2");
  game.tap(HELP_TAP);
  game.send("wait 1.5");
}

// The first `count` guided moves of stage 1 in the headless run, each a step: its colour button
// to tap, and the guide's tap sign to look at.
async function headlessGuidedMoves(game, steps, count = GUIDED_COLOURS.length) {
  for (const [number, colour] of GUIDED_COLOURS.slice(0, count).entries()) {
    const tree = await game.dump();
    const button = colourButton(tree, colour);
    const sign = find(tree, "Sprite", { frame: "TAP.png" }).box;
    steps.push(new Step(`guided move ${number + 1}`, button, sign, await game.shot(`guide-${number + 1}`)));
    game.tap(button);
    game.send("wait 1.5");
  }
}

// Plays the road's steps up to the board: map, dialog, help (closed once its lock is over).
// The board counts as reached once the help's place shows the board: a tap while the help
// still slides out would only finish closing it.
async function browserToBoard(page, [map, target, help], firstBoardStep) {
  await page.tapThrough(map, target);
  await page.tapThrough(target, help);
  const helpGone = new Step("the board without the help", null, help.probe, firstBoardStep.reference);
  await page.closeHelp({ ...help, tap: centre(help.tap) }, helpGone);
}

module.exports = {
  Browser, freshFolder, Headless, Picture, Step, browserToBoard, centre, colourButton, find, headlessGuidedMoves,
  headlessToBoard, itemShowing, lateSave, nodes, option, pixelDifference, regionDifference, setHidden, sleep, storedBestStage, GREEN, GUIDED_COLOURS,
  HELP_TAP, REGION_TOLERANCE, STEP_TIMEOUT_MS,
};
