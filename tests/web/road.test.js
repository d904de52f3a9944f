"use strict";
// The browser build in Debian's headless chromium, driven over DevTools: stage 1 played by touch,
// the save surviving a reload, a reload in the middle of stage 1 resuming it, the page offline from its service worker, the share text on the
// clipboard; the board on a phone's screen; a phone opened sideways and turned; a phone's safe
// area; a damaged save. Each screen is first played in
// the headless runner at the canvas's pixel size, which tells where every button is and how the
// screen should look; the page is tapped only once it shows what the headless run showed.
//
// node road.test.js --site BUILD/web --binary BUILD/desktop/tessolin --work DIR
const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const { PNG } = require("pngjs");
const {
  Browser, Headless, freshFolder, Step, browserToBoard, centre, colourButton, find, headlessGuidedMoves, headlessToBoard, itemShowing,
  nodes,
  option, pixelDifference, regionDifference, sleep, GREEN, GUIDED_COLOURS, HELP_TAP, REGION_TOLERANCE,
} = require("./support.js");

const SHARE_TEXT = "ベストスコア1 Android アプリゲーム「テソリン」 #テソリン";
// Largest difference per channel allowed at a star's centre (WebGL and the headless renderer
// filter the pictures a little differently).
const STAR_TOLERANCE = 24;

const site = option("--site");
const binary = option("--binary");
const work = option("--work");
let browser;

function folder(name) {
  return freshFolder(work, name);
}

before(async () => {
  browser = await Browser.open(site);
});

after(async () => {
  if (browser) await browser.close();
});

test("stage 1 played by touch, judged with three stars, kept over a reload and offline, and shared", async () => {
  const page = await browser.newPage({ width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true }, folder("road-page"));
  await page.recordStatusLine();
  await page.open(browser.url);
  const pixels = `${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`;
  assert.equal(pixels, "720x1280", "the canvas is drawn at the device's pixel density");

  const save = folder("road-save");
  const game = new Headless(binary, pixels, save, folder("road-frames"));
  const steps = [];
  await headlessToBoard(game, steps);
  await headlessGuidedMoves(game, steps);
  game.send("wait 2.5");
  const dialog = find(await game.dump(), "ClearLayer");
  const next = itemShowing(dialog, "ending_back.png").box;
  const filled = [...nodes(dialog)].filter((node) => node.frame === "select_bigstar_2.png").map((node) => node.box);
  const slots = [...nodes(dialog)].filter((node) => node.frame === "select_bigstar_1.png").map((node) => node.box);
  assert.equal(filled.length, 3, "the headless run clears stage 1 with three stars");
  const result = new Step("the result dialog", next, next, await game.shot("result"));
  await game.close();
  // The save as the headless run left it: the map of a new start shows pin 2 open.
  const again = new Headless(binary, pixels, save, folder("road-frames-again"));
  again.send("wait 1");
  const pin2 = find(find(await again.dump(), "SelectionLayer"), "MenuItemSprite", { tag: 2 }).box;
  const reloaded = new Step("pin 2 open after the reload", pin2, pin2, await again.shot("map-reloaded"));
  const settings = find(find(find(await again.dump(), "GameScene"), "Menu", { tag: 6 }), "MenuItemSprite").box;
  again.tap(settings);
  again.send("wait 1");
  const share = itemShowing(await again.dump(), "select_setting_twitter.png").box;
  const popup = new Step("the settings popup", share, share, await again.shot("settings"));
  await again.close();
  assert.ok(regionDifference(steps[0].reference, reloaded.reference, pin2) > 3 * REGION_TOLERANCE,
    "an open pin 2 looks different from a closed one");

  await browserToBoard(page, steps.slice(0, 3), steps[3]);
  const guided = steps.slice(3);
  for (const [number, step] of guided.entries()) await page.tapThrough(step, guided[number + 1] || result);
  // What a sighted player saw change, told in the status line for a screen reader.
  await page.waitForSaid(["The stage map", "Stage 1, aim for 7 turns. Play button", "How to play:", "Stage 1",
    ...[1, 2, 3, 4, 5].map((turn) => `Turn ${turn} of 7`), "Stage 1 cleared in 5 turns, 3 stars. Next button"]);
  const screen = await page.screenshot();
  const emptySlots = slots.filter((box) => !filled.some((star) => star.every((v, i) => v === box[i])));
  for (const box of [...filled, ...emptySlots]) {
    const seen = screen.at(...centre(box));
    const expected = result.reference.at(...centre(box));
    assert.ok(pixelDifference(seen, expected) <= STAR_TOLERANCE,
      `the star at ${centre(box)} shows ${seen}, expected ${expected}`);
  }

  await page.open();
  await page.waitFor(reloaded);

  // Offline, the service worker serves the page from its cache, and the save is still there.
  await page.page.evaluate(() => navigator.serviceWorker.ready);
  await page.page.setOfflineMode(true);
  await page.open();
  await page.waitFor(reloaded);

  // Share: this browser has no share sheet, so the text goes to the clipboard.
  await page.page.browserContext().overridePermissions(browser.url, ["clipboard-read", "clipboard-sanitized-write"]);
  await page.tap(centre(settings));
  await page.waitFor(popup);
  await page.tap(centre(share));
  const deadline = Date.now() + 10000;
  let copied = "";
  while (copied !== SHARE_TEXT && Date.now() < deadline) {
    copied = await page.page.evaluate(() => navigator.clipboard.readText().catch(() => ""));
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  assert.equal(copied, SHARE_TEXT, "the share text is on the clipboard");
  await page.waitForSaid([`Copied to the clipboard: ${SHARE_TEXT}`]);
  assert.deepEqual(page.errors, [], "the console shows no error");
});

// The box around the board's blocks, in design points.
function boardBox(tree) {
  const blocks = [...nodes(find(tree, "GameLayer"))].filter((node) => node.type === "BlockSprite").map((node) => node.box);
  const left = Math.min(...blocks.map((b) => b[0])), bottom = Math.min(...blocks.map((b) => b[1]));
  const right = Math.max(...blocks.map((b) => b[0] + b[2])), top = Math.max(...blocks.map((b) => b[1] + b[3]));
  return [left, bottom, right - left, top - bottom];
}

test("a reload two guided moves into stage 1 comes back to the same board, turns and guide step", async () => {
  const page = await browser.newPage({ width: 360, height: 640, deviceScaleFactor: 1, hasTouch: true },
    folder("resume-page"));
  await page.open(browser.url);
  const pixels = `${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`;

  // The headless run: two guided moves, then a new start on its save, which resumes them.
  const save = folder("resume-save");
  const game = new Headless(binary, pixels, save, folder("resume-frames"));
  const steps = [];
  await headlessToBoard(game, steps);
  await headlessGuidedMoves(game, steps, 2);
  const playedTree = await game.dump();
  const board = boardBox(playedTree);
  const turns = find(find(playedTree, "GameScene"), "Label", { tag: 12 }).box;
  const played = new Step("the board after two guided moves", null, board, await game.shot("played"));
  await game.close();
  const again = new Headless(binary, pixels, save, folder("resume-frames-again"));
  again.send("wait 1.5");
  const help = find(await again.dump(), "Sprite", { frame: "help_en.png" }).box;
  const resumedHelp = new Step("the help overlay on the resumed board", HELP_TAP, help, await again.shot("help"));
  again.send("wait 2");
  again.tap(HELP_TAP);
  again.send("wait 1.5");
  const resumedTree = await again.dump();
  const third = colourButton(resumedTree, GUIDED_COLOURS[2]);
  const sign = find(resumedTree, "Sprite", { frame: "TAP.png" }).box;
  const resumed = new Step("the guide at the third move", third, sign, await again.shot("resumed"));
  await again.close();
  assert.ok(regionDifference(played.reference, resumed.reference, board) < REGION_TOLERANCE,
    "the headless run resumes the board it left");
  assert.ok(regionDifference(steps[3].reference, resumed.reference, board) > REGION_TOLERANCE,
    "two moves change the board");

  await browserToBoard(page, steps.slice(0, 3), steps[3]);
  await page.tapThrough(steps[3], steps[4]);
  await page.tapThrough(steps[4], played);
  await sleep(1000);
  await page.open();
  await page.closeHelp({ ...resumedHelp, tap: centre(resumedHelp.tap) }, resumed);
  await page.waitFor(new Step("the resumed board", null, board, resumed.reference));
  await page.waitFor(new Step("the resumed turn counter", null, turns, resumed.reference));
  assert.deepEqual(page.errors, [], "the console shows no error");
});

test("on a phone the board is square, clear of the buttons and drawn as in the headless run", async () => {
  const page = await browser.newPage({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    folder("phone-page"));
  await page.open(browser.url);
  assert.deepEqual([page.canvas.width, page.canvas.height], [390, 844], "the canvas fills the phone's screen");
  const pixels = `${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`;
  assert.equal(pixels, "1170x2532");

  const game = new Headless(binary, pixels, folder("phone-save"), folder("phone-frames"));
  const steps = [];
  await headlessToBoard(game, steps);
  const tree = await game.dump();
  const blocks = [...nodes(find(tree, "GameLayer"))].filter((node) => node.type === "BlockSprite").map((node) => node.box);
  assert.ok(blocks.length > 0, "the headless board has blocks");
  const left = Math.min(...blocks.map((b) => b[0])), bottom = Math.min(...blocks.map((b) => b[1]));
  const right = Math.max(...blocks.map((b) => b[0] + b[2])), top = Math.max(...blocks.map((b) => b[1] + b[3]));
  const board = [left, bottom, right - left, top - bottom];
  const buttons = [1, 2, 3, 4, 5].map((colour) => colourButton(tree, colour));
  const boardStep = new Step("the board", buttons[0], board, await game.shot("board"));
  await game.close();

  assert.ok(Math.abs(board[2] - board[3]) < 0.5, `the board ${board} is square`);
  for (const button of buttons) {
    const apart = button[1] + button[3] <= board[1] || button[1] >= board[1] + board[3] ||
      button[0] + button[2] <= board[0] || button[0] >= board[0] + board[2];
    assert.ok(apart, `the button ${button} is clear of the board ${board}`);
  }

  await browserToBoard(page, steps, boardStep);
  // The guide's bouncing sign covers the green button; the other regions hold still.
  const still = [board, ...buttons.filter((button, index) => index + 1 !== GREEN)];
  for (const box of still) await page.waitFor(new Step(`the board's region ${box}`, null, box, boardStep.reference));
  assert.deepEqual(page.errors, [], "the console shows no error");
});

// Where the game lies across the canvas's middle row, in CSS pixels: the first and past the last
// column that is not the letterbox's white. Read from the canvas itself: a phone held sideways
// shows a note over it.
async function gameColumns(page) {
  const url = await page.page.$eval("#canvas", (canvas) => canvas.toDataURL("image/png"));
  const { width, height, data } = PNG.sync.read(Buffer.from(url.split(",")[1], "base64"));
  const row = Math.floor(height / 2);
  const white = (x) => [0, 1, 2].every((k) => data[4 * (row * width + x) + k] > 245);
  let left = 0, right = width - 1;
  while (left < width && white(left)) left++;
  while (right > left && white(right)) right--;
  const scale = width / page.canvas.width;
  return [Math.round(left / scale), Math.round((right + 1) / scale)];
}

test("a phone opened sideways shows the upright game between bars, and the whole of it once turned", async () => {
  const sideways = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true, isLandscape: true };
  const page = await browser.newPage(sideways, folder("turned-page"));
  const sheets = [];
  page.page.on("request", (request) => {
    const match = /\/(images-\dx)\/([^/]+)$/.exec(new URL(request.url()).pathname);
    if (match) sheets.push(`${match[1]}/${match[2]}`);
  });
  await page.open(browser.url);
  assert.deepEqual([page.canvas.width, page.canvas.height], [844, 390]);
  // Laid out for the phone held upright: 390 x 844 shown 390 pixels high, centred.
  const [left, right] = await gameColumns(page);
  assert.ok(Math.abs(right - left - (390 * 390) / 844) <= 2 && Math.abs(left - (844 - right)) <= 2,
    `the game fills columns ${left} to ${right} of 844`);

  // Only the sheets for the upright game's 1170 pixels across 320 points (3.66 a point) are fetched.
  assert.deepEqual(sheets.filter((name) => !name.startsWith("images-4x/")), [], "no other density is fetched");
  assert.equal(new Set(sheets).size, 10, `the five sheets of images-4x and their pictures: ${sheets}`);

  await page.page.setViewport({ ...sideways, width: 390, height: 844, isLandscape: false });
  // The canvas takes its new pixels in the game's next step.
  await page.page.waitForFunction(() => document.getElementById("canvas").width === 1170);
  await page.measure();
  assert.deepEqual([page.canvas.width, page.canvas.height], [390, 844], "the canvas follows the turn");
  const game = new Headless(binary, `${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`, folder("turned-save"),
    folder("turned-frames"));
  game.send("wait 1");
  const tree = await game.dump();
  const header = find(tree, "Sprite", { frame: "select_header_frame.png" }).box;
  const pin = find(find(tree, "SelectionLayer"), "MenuItemSprite", { tag: 1 }).box;
  const map = await game.shot("map");
  await game.close();
  // The header across the whole width at the top and the first pin where the headless run has them.
  for (const box of [header, pin]) await page.waitFor(new Step(`the turned map's region ${box}`, null, box, map));
  assert.deepEqual(await gameColumns(page), [0, 390], "no bars once upright");
  assert.deepEqual(page.errors, [], "the console shows no error");
});

test("the game lies inside the safe area of a phone with a notch and a home bar", async () => {
  const page = await browser.newPage({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    folder("notch-page"));
  const session = await page.page.createCDPSession();
  await session.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
  await page.open(browser.url);
  assert.deepEqual([page.canvas.left, page.canvas.top, page.canvas.width, page.canvas.height], [0, 47, 390, 763],
    "the canvas fills the safe area");

  const game = new Headless(binary, `${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`, folder("notch-save"),
    folder("notch-frames"));
  game.send("wait 1");
  const tree = await game.dump();
  const hearts = [...nodes(tree)].filter((node) => node.frame === "select_life_on.png").map((node) => node.box);
  const settings = find(find(find(tree, "GameScene"), "Menu", { tag: 6 }), "MenuItemSprite").box;
  const header = find(tree, "Sprite", { frame: "select_header_frame.png" }).box;
  const map = await game.shot("map");
  await game.close();
  // The header (hearts, settings button) shows below the top inset, as the headless run draws it.
  for (const box of [header, settings, ...hearts]) {
    await page.waitFor(new Step(`the header's region ${box}`, null, box, map));
  }
  // The bars under the notch and the home bar: the header's blue above, white below.
  const whole = PNG.sync.read(Buffer.from(await page.page.screenshot({ type: "png" })));
  const colourAt = (x, y) => [0, 1, 2].map((k) => whole.data[4 * (y * whole.width + x) + k]);
  assert.deepEqual(colourAt(195 * 3, 20 * 3), [0x3a, 0x4d, 0x74], "the bar under the notch");
  assert.deepEqual(colourAt(195 * 3, (844 - 15) * 3), [255, 255, 255], "the bar over the home bar");
  assert.deepEqual(page.errors, [], "the console shows no error");
});

test("a damaged save starts a fresh game and is kept aside", async () => {
  const page = await browser.newPage({ width: 360, height: 640, deviceScaleFactor: 1, hasTouch: true },
    folder("damaged-page"));
  await page.open(browser.url);
  const pixels = `${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`;
  const game = new Headless(binary, pixels, folder("damaged-save"), folder("damaged-frames"));
  game.send("wait 1");
  const pin1 = find(find(await game.dump(), "SelectionLayer"), "MenuItemSprite", { tag: 1 }).box;
  const fresh = new Step("the map of a fresh game", pin1, pin1, await game.shot("map"));
  await game.close();

  // Damaged as a whole: no write-ahead log left to read the pages from.
  await page.storeFile("/save/UserDefault.sqlite", Buffer.from("this is not a database ".repeat(200)));
  await page.storeFile("/save/UserDefault.sqlite-wal", null);
  await page.open();
  await page.waitFor(fresh);
  assert.ok(page.lines.some((line) => line.includes("UserDefault: moved")), "the damaged file is moved aside");
  assert.deepEqual(page.errors, [], "the console shows no error");
});
