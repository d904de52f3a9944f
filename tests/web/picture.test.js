"use strict";
// The still stage map in the page draws again only what changed (its drifting decorations),
// on WebGL and on the software renderer without it, and its picture stays right: after seconds
// of partial frames, after a resize and after the page was hidden and shown, the canvas shows
// what the headless runner draws.
//
// node picture.test.js --site BUILD/web --binary BUILD/desktop/tessolin --work DIR
const assert = require("node:assert/strict");
const { test } = require("node:test");
const fs = require("fs");
const path = require("path");
const { PNG } = require("pngjs");
const { Browser, Headless, Picture, freshFolder, Step, find, option, pixelDifference, sleep, STEP_TIMEOUT_MS } =
  require("./support.js");

const VIEWPORT = { width: 360, height: 640, deviceScaleFactor: 1, hasTouch: true };
const OTHER_VIEWPORT = { ...VIEWPORT, width: 480 };
// The map's decorations are stepped at their calm rate once nothing was touched for 3 s.
const CALM_AFTER_MS = 3500;
// A partial frame of the map draws the decorations' old and new places: a few per cent of the
// canvas on average (the whole canvas before); more when a decoration comes or goes.
const MEAN_DRAWN_SHARE = 0.1;
// Design points apart of the grid on which the canvas is compared with the headless frame, the
// difference per channel above which a point differs, and the share of points that may differ:
// the decorations drift (the headless frame differs from itself a second later at under 0.5 %
// of the points) and WebGL smooths edges a little differently. A picture left stale where
// something moved, or not drawn again where the canvas lost it, differs far more.
const GRID = 4;
const DESIGN_WIDTH = 320;  // as the pictures of support.js
const POINT_TOLERANCE = 48;
const DIFFERING_SHARE = 0.02;

const site = option("--site");
const binary = option("--binary");
const work = option("--work");

// The share of grid points where the picture differs from the reference.
function differingShare(picture, reference) {
  let differing = 0;
  let points = 0;
  for (let y = GRID / 2; y < reference.designHeight; y += GRID) {
    for (let x = GRID / 2; x < DESIGN_WIDTH; x += GRID) {
      points++;
      if (pixelDifference(picture.at(x, y), reference.at(x, y)) > POINT_TOLERANCE) differing++;
    }
  }
  return differing / points;
}

// The canvas's own pixels: what the next frame is drawn on. (Headless chromium keeps a WebGL
// canvas's picture on screen even where its buffer is not preserved, and its screenshots of a
// 2D canvas come out blank now and then while the canvas holds its picture: main's build too.)
async function keptPicture(page) {
  const url = await page.page.evaluate(() => Module.canvas.toDataURL("image/png"));
  return new Picture(PNG.sync.read(Buffer.from(url.slice(url.indexOf(",") + 1), "base64")));
}

function assertLike(picture, reference, what, page) {
  const share = differingShare(picture, reference);
  if (share <= DIFFERING_SHARE) return;
  const file = path.join(page.shotsDir, `${what.replace(/\W+/g, "-")}.png`);
  fs.writeFileSync(file, PNG.sync.write(picture.png));
  assert.fail(`${what}: ${(share * 100).toFixed(1)} % of it differs from the headless frame; see ${file}`);
}

// The canvas holds the headless frame's picture, and on WebGL shows it.
async function assertShowsReference(page, webgl, reference, when) {
  assertLike(await keptPicture(page), reference, `the canvas's pixels ${when}`, page);
  if (webgl) assertLike(await page.screenshot(), reference, `the page's picture ${when}`, page);
}

// Pixels drawn by each frame drawn while `act` runs.
async function drawnWhile(page, act) {
  await page.page.evaluate(() => { Module.tessolinDrawnPixels.length = 0; });
  await act();
  return page.page.evaluate(() => [...Module.tessolinDrawnPixels]);
}

function canvasPixels(page) {
  return page.canvas.pixelWidth * page.canvas.pixelHeight;
}

async function assertDrawsOnlyChanges(page, when) {
  const drawn = await drawnWhile(page, () => sleep(3000));
  assert.ok(drawn.length >= 10, `${when}, the decorations drifted (${drawn.length} frames in 3 s)`);
  const mean = drawn.reduce((sum, pixels) => sum + pixels, 0) / drawn.length;
  assert.ok(mean <= MEAN_DRAWN_SHARE * canvasPixels(page),
    `${when}, a frame drew ${mean | 0} of the canvas's ${canvasPixels(page)} pixels again on average (${drawn})`);
  assert.ok(Math.max(...drawn) < canvasPixels(page), `${when}, no frame is drawn whole (${drawn})`);
}

const renderers = [
  { name: "WebGL", flags: [], webgl: true },
  { name: "the software renderer (no WebGL)", flags: ["--disable-3d-apis"], webgl: false },
];

for (const renderer of renderers) {
  test(`on ${renderer.name} the still map draws only what changed and its picture stays right`, async () => {
    const name = renderer.webgl ? "webgl" : "software";
    const browser = await Browser.open(site, renderer.flags);
    try {
      const page = await browser.newPage(VIEWPORT, freshFolder(work, `${name}-page`));
      await page.open(browser.url);
      const kept = await page.page.evaluate(() => ({
        game: Module.tessolinPictureKept,
        webgl: Module.canvas.getContext("webgl") && Module.canvas.getContext("webgl").getContextAttributes().preserveDrawingBuffer,
      }));
      assert.equal(kept.game, true, "the game knows that the canvas keeps its picture");
      assert.equal(!!kept.webgl, renderer.webgl, "the WebGL context keeps its drawing buffer");

      const game = new Headless(binary, `${page.canvas.pixelWidth}x${page.canvas.pixelHeight}`,
        freshFolder(work, `${name}-save`), freshFolder(work, `${name}-frames`));
      game.send("wait 1");
      const pin = find(find(await game.dump(), "SelectionLayer"), "MenuItemSprite", { tag: 1 }).box;
      const map = new Step("the map", pin, pin, await game.shot("map"));
      await game.close();
      await page.waitFor(map);
      await sleep(CALM_AFTER_MS);
      await assertDrawsOnlyChanges(page, "on the still map");
      await assertShowsReference(page, renderer.webgl, map.reference, "after seconds of partial frames");

      // Resized and back: a canvas of a new size holds nothing, so its first frame is whole.
      const resized = await drawnWhile(page, async () => {
        await page.page.setViewport(OTHER_VIEWPORT);
        await page.page.waitForFunction((width) => Module.canvas.width === width, { timeout: STEP_TIMEOUT_MS },
          OTHER_VIEWPORT.width);
        await page.measure();
        await sleep(500);
      });
      assert.ok(resized.includes(canvasPixels(page)), `after a resize a frame is drawn whole (${resized.slice(0, 5)})`);
      await page.page.setViewport(VIEWPORT);
      await page.page.waitForFunction((width) => Module.canvas.width === width, { timeout: STEP_TIMEOUT_MS },
        VIEWPORT.width);
      await page.measure();
      await sleep(CALM_AFTER_MS);
      await assertDrawsOnlyChanges(page, "after a resize");
      await assertShowsReference(page, renderer.webgl, map.reference, "after a resize");

      // Headless chromium never hides its pages: the page is told it is hidden, then shown.
      const setHidden = (hidden) => page.page.evaluate((value) => {
        Object.defineProperty(document, "hidden", { value, configurable: true });
        Object.defineProperty(document, "visibilityState", { value: value ? "hidden" : "visible", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
      await setHidden(true);
      await sleep(1000);
      const shown = await drawnWhile(page, async () => {
        await setHidden(false);
        await sleep(CALM_AFTER_MS);
      });
      assert.equal(shown[0], canvasPixels(page), "the first frame after the page shows again is drawn whole");
      await assertDrawsOnlyChanges(page, "after the page was shown again");
      await assertShowsReference(page, renderer.webgl, map.reference, "after the page was hidden and shown");
      assert.deepEqual(page.errors, [], "the console shows no error");
    } finally {
      await browser.close();
    }
  });
}
