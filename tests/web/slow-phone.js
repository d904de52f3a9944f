"use strict";
// A first visit on a 3x phone (390 x 844 points) over a slow network (150 ms, 1.6 Mbit/s down,
// 750 kbit/s up, DevTools' emulation): the time from navigation to the game's first drawn frame
// and to its loading bar's end, and the bytes the server sent up to the service worker's install,
// for each of a few visits in new profiles. Given more than one site (another build to compare),
// their visits take turns, so that the machine's load weighs on each alike.
//
// node slow-phone.js --site BUILD/web [--site OTHER/web ...]
const path = require("path");
const { Browser, sleep } = require("./support.js");

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const VISITS = 3;

async function visit(browser) {
  const page = await browser.newPage(PHONE, "/tmp");
  const devtools = await page.page.createCDPSession();
  await devtools.send("Network.emulateNetworkConditions", { offline: false, latency: 150,
    downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
  browser.answers.length = 0;
  await page.page.goto(browser.url, { waitUntil: "domcontentloaded" });
  let barFull = null;
  while (!(await page.page.evaluate(() => typeof Module === "object" && Module.tessolinFrames > 0))) {
    if (barFull === null && await page.page.evaluate(() => document.getElementById("loading-progress").value >= 100))
      barFull = await page.page.evaluate(() => performance.now());
    await sleep(50);
  }
  const firstFrame = await page.page.evaluate(() => performance.getEntriesByName("tessolin-first-frame")[0].startTime);
  await page.page.evaluate(() => navigator.serviceWorker.ready);
  await sleep(2000);
  const bytes = browser.answers.reduce((sum, answer) => sum + answer.bytes, 0);
  await page.page.browserContext().close();
  return { firstFrame, barFull, bytes, answers: browser.answers.length };
}

function sites() {
  const found = process.argv.flatMap((arg, i) => arg === "--site" && process.argv[i + 1] ? [path.resolve(process.argv[i + 1])] : []);
  if (found.length === 0) throw new Error("missing --site DIR");
  return found;
}

async function main() {
  const browsers = [];
  try {
    for (const site of sites()) browsers.push(Object.assign(await Browser.open(site), { site }));
    for (let n = 0; n < VISITS; n++) {
      for (const browser of browsers) {
        const { firstFrame, barFull, bytes, answers } = await visit(browser);
        console.log(`${browsers.length > 1 ? browser.site + ": " : ""}slow 3x phone, visit ${n + 1}: ` +
          `first frame ${(firstFrame / 1000).toFixed(2)} s, ` +
          `bar full ${barFull === null ? "not seen" : (barFull / 1000).toFixed(2) + " s"}, ` +
          `${(bytes / 1e6).toFixed(3)} MB (${bytes} bytes) in ${answers} answers`);
      }
    }
  } finally {
    for (const browser of browsers) await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
