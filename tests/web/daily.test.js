"use strict";
// The day's puzzle in the browser build: for each day kept in tests/tools/daily (the files
// `stagetool daily` writes, which the tools' test compares byte for byte with what the
// generator makes), the page, its clock set to that day, opens the same board as the desktop
// build's headless run at the same moment, pixel for pixel within the usual tolerance.
//
// node daily.test.js --site BUILD/web --binary BUILD/desktop/tessolin --work DIR
const fs = require("fs");
const path = require("path");
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { Browser, Headless, freshFolder, Step, find, nodes, option } = require("./support.js");

const site = option("--site");
const binary = option("--binary");
const work = option("--work");
const keptDays = fs.readdirSync(path.join(__dirname, "../tools/daily"))
  .filter((name) => name.endsWith(".plist")).map((name) => name.replace(".plist", "")).sort();
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
let browser;

before(async () => {
  browser = await Browser.open(site);
});

after(async () => {
  if (browser) await browser.close();
});

// The map, the day's dialog and the board in the headless run of that moment.
async function headlessSteps(pixels, day, epoch) {
  const game = new Headless(binary, pixels, freshFolder(work, `save-${day}`), freshFolder(work, `frames-${day}`),
    "en", epoch);
  game.send("wait 1");
  const button = find(find(find(await game.dump(), "SelectionLayer"), "Menu", { tag: 3 }), "MenuItemSprite").box;
  const map = new Step("the map with the day's button", button, button, await game.shot("map"));
  game.tap(button);
  game.send("wait 1");
  const play = find(find(find(await game.dump(), "DailyLayer"), "Menu", { tag: 1 }), "MenuItemSprite").box;
  const dialog = new Step(`the dialog of ${day}`, play, play, await game.shot("dialog"));
  game.tap(play);
  game.send("wait 1.5");
  const blocks = [...nodes(find(await game.dump(), "GameLayer"))].filter((node) => node.type === "BlockSprite");
  const left = Math.min(...blocks.map((b) => b.box[0])), bottom = Math.min(...blocks.map((b) => b.box[1]));
  const right = Math.max(...blocks.map((b) => b.box[0] + b.box[2]));
  const top = Math.max(...blocks.map((b) => b.box[1] + b.box[3]));
  const board = new Step(`the board of ${day}`, null, [left, bottom, right - left, top - bottom], await game.shot("board"));
  await game.close();
  return { map, dialog, board, blocks: blocks.length };
}

test("for each kept day the page opens the desktop's board of that day", async () => {
  assert.ok(keptDays.length >= 3, "a few days are kept");
  for (const day of keptDays) {
    const epoch = Date.parse(`${day}T10:00:00Z`) / 1000;
    const page = await browser.newPage(PHONE, freshFolder(work, `page-${day}`));
    await page.page.emulateTimezone("UTC");
    await page.page.evaluateOnNewDocument(`(() => {
      const start = ${epoch * 1000}, base = performance.now();
      Date.now = () => start + (performance.now() - base);
    })()`);
    await page.open(browser.url);
    const steps = await headlessSteps(`${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`, day, epoch);
    const side = fs.readFileSync(path.join(__dirname, "../tools/daily", `${day}.plist`), "utf8")
      .match(/<key>size<\/key>\s*<integer>(\d+)<\/integer>/)[1];
    assert.equal(steps.blocks, side * side, `the headless board of ${day} is the kept file's size`);
    await page.tapThrough(steps.map, steps.dialog);
    await page.tapThrough(steps.dialog, steps.board);
    assert.deepEqual(page.errors, [], `the console shows no error on ${day}`);
    await page.page.close();
  }
});
