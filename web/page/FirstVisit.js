// Fetches the game's files side by side from the first paint, each retried by itself
// (Download), with the sprite sheets of the device's pixel ratio beside them rather than after
// the game started (their pictures as WebP, decoded by SheetPixels); then runs the game with
// what arrived, after the page's script, and fetches the sounds after its first frame. The
// loading picture says how far it got in a word and a figure, and a file that keeps failing in
// words, with a button to try again from where it stopped.
"use strict";

class FirstVisit {
  // `files`: the size of each file the build serves, by path.
  constructor(files) {
    this.files = files;
    this.arrived = new Map();
    this.retry = null;  // resolves when the player asks to try again
    this.japanese = /^ja\b/i.test((navigator.languages && navigator.languages[0]) || navigator.language || "");
    this.word = document.getElementById("loading-word");
    this.bar = document.getElementById("loading-progress");
    this.button = document.getElementById("loading-retry");
    this.button.textContent = this.japanese ? "もう一度" : "Retry";
    if (this.japanese) {
      document.documentElement.lang = "ja";
      this.bar.setAttribute("aria-label", "読み込み中");
    }
    this.sheets = this.sheetFiles();
    this.total = ["tessolin.js", "tessolin.wasm", "tessolin.data", ...this.sheets]
      .reduce((sum, path) => sum + (files[path] || 0), 0);
    this.showProgress();
  }

  start() {
    const page = this.pageScript();
    const script = this.get("tessolin.js");
    const wasm = this.get("tessolin.wasm").then((bytes) => WebAssembly.compile(bytes));
    const data = this.get("tessolin.data");
    // Put into the game's asset folder before it runs; the game fetches those that failed
    // itself (and a plain sheet for a denser one that failed).
    const sheets = Promise.all(this.sheets.map((path) => this.get(path, { optional: true })
      .then((bytes) => FirstVisit.sheetFile(path, bytes))));
    Promise.all([page, script, wasm, data, sheets]).then(([, scriptBytes, compiled, dataBytes, sheetBytes]) => {
      Module.getPreloadedPackage = () => dataBytes;
      // Once in the game's files, the pixels are held there alone (the game removes each once read).
      Module.preRun = [() => {
        FirstVisit.keepSheets(sheetBytes);
        sheetBytes = null;
      }];
      Module.tessolinCannotStart = (file) => this.cannotStart(`${file} could not be fetched`);
      Module.tessolinAfterFirstFrame = () => this.fetchLater();
      Module.instantiateWasm = (imports, receive) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled),
          (error) => this.cannotStart(error));
        return {};
      };
      this.word.textContent = this.japanese ? "起動中" : "Starting";
      FirstVisit.runScript(scriptBytes);
    }).catch((error) => this.cannotStart(error));
  }

  // The files the first frame does not wait for (the music and the effects, in sounds/): each
  // fetched as the others were, put into the game's files and told to the game, which plays it
  // from then on. Resolves once each arrived or failed for good (the game goes on without it).
  fetchLater() {
    const later = Object.keys(this.files).filter((path) => path.startsWith("sounds/"));
    return Promise.all(later.map((path) => new Download(path, () => {}).run().then((bytes) => {
      FirstVisit.putIntoGame(path, new Uint8Array(bytes));
      Module.ccall("tessolinSoundArrived", null, ["string"], [path.slice(path.lastIndexOf("/") + 1)]);
    }, (error) => console.log(`download: ${path} could not be fetched (${error.message}): the game plays without it`))));
  }

  // Files that arrived but do not make a game (a wasm that does not compile): said as a failed
  // download, whose Retry loads the page again.
  cannotStart(error) {
    console.log(`download: the game cannot start: ${error}`);
    this.askToRetry().then(() => location.reload());
  }

  // The page's script comes by its own tag, after this one; when it did not arrive by the time
  // the page is read, it is fetched again.
  pageScript() {
    return new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve, { once: true }))
      .then(() => typeof Module === "object" ? null : this.get("page.js").then(FirstVisit.runScript));
  }

  // The sprite sheets the game will show: the set for the pixels its canvas draws per design
  // point (the rule of the game's WebPage, GameApp::pixelsPerPoint and SheetDensity: a phone or
  // tablet counts its canvas held upright, a landscape window a portrait frame of its height;
  // 320 points across a portrait frame, 480 across a landscape one; the plain set up to 2.1
  // pixels a point, 3x up to 3.1, else 4x).
  sheetFiles() {
    const box = document.getElementById("canvas").getBoundingClientRect();
    const [width, height] = [Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio)];
    let frame = [width, height];
    if (matchMedia("(pointer: coarse)").matches) frame = [Math.min(width, height), Math.max(width, height)];
    else if (width > height) frame = [Math.round((height * 320) / 568), height];
    const pixelsPerPoint = frame[0] / (frame[0] < frame[1] ? 320 : 480);
    const density = pixelsPerPoint > 2 ? Math.min(4, Math.max(2, Math.ceil(pixelsPerPoint - 0.1))) : 2;
    const folder = density === 2 ? "images/" : `images-${density}x/`;
    // The pictures as WebP where the browser decodes them exactly, else as PNG.
    const picture = SheetPixels.isExact() ? ".webp" : ".png";
    if (picture === ".png") console.log("download: no WebGL to decode the sheets' WebP exactly: their PNGs are fetched");
    return Object.keys(this.files).filter((path) => path.startsWith(folder) &&
      (path.endsWith(".plist") || path.endsWith(picture)));
  }

  // The sheet's file as the game reads it, [its path, its bytes]: a WebP picture decoded into
  // its pixels where the game looks for the PNG. One that did not arrive or cannot be decoded is
  // left to the game, which fetches its PNG (bytes null).
  static async sheetFile(path, bytes) {
    if (!path.endsWith(".webp")) return [path, bytes && new Uint8Array(bytes)];
    const png = path.replace(/\.webp$/, ".png");
    if (!bytes) return [png, null];
    try {
      const pixels = await SheetPixels.decode(bytes);
      FirstVisit.keptSheets.set(png, bytes);
      return [png, pixels];
    } catch (error) {
      console.log(`download: ${path} cannot be decoded exactly (${error.message || error}): the game fetches its PNG`);
      return [png, null];
    }
  }

  // The file's bytes once they arrived, asking the player to try again each time it failed for
  // good; an optional file is given up instead (null).
  async get(path, { optional = false } = {}) {
    const download = new Download(path, (bytes) => {
      this.arrived.set(path, bytes);
      this.showProgress();
    });
    for (;;) {
      try {
        return await download.run();
      } catch (error) {
        if (optional) {
          this.total -= this.files[path] || 0;
          this.arrived.delete(path);
          this.showProgress();
          return null;
        }
        await this.askToRetry();
      }
    }
  }

  showProgress() {
    if (this.retry) return;  // the failure's words stay until the player asks again
    let arrived = 0;
    for (const bytes of this.arrived.values()) arrived += bytes;
    const percent = this.total ? Math.min(100, Math.floor((100 * arrived) / this.total)) : 0;
    this.bar.value = percent;
    this.word.textContent = `${this.japanese ? "読み込み中" : "Loading"} ${percent}%`;
  }

  // Says that the download failed, and resolves when the player taps the button.
  askToRetry() {
    if (!this.retry) {
      this.word.textContent = this.japanese
        ? "ゲームをダウンロードできませんでした。接続を確かめて、もう一度お試しください。"
        : "The game could not be downloaded. Check the connection and try again.";
      this.word.setAttribute("role", "alert");
      this.bar.hidden = true;
      this.button.hidden = false;
      this.retry = new Promise((resolve) => this.button.addEventListener("click", () => {
        this.retry = null;
        this.word.removeAttribute("role");
        this.bar.hidden = false;
        this.button.hidden = true;
        this.showProgress();
        resolve();
      }, { once: true }));
    }
    return this.retry;
  }

  // Writes the sheets that arrived whole (picture and frame index) into the game's file
  // system, where it looks for them; the game fetches the others itself.
  static keepSheets(sheets) {
    const arrived = new Set(sheets.filter(([, bytes]) => bytes).map(([path]) => path));
    const whole = (path) => arrived.has(path.replace(/\.plist$/, ".png")) && arrived.has(path.replace(/\.png$/, ".plist"));
    for (const [path, bytes] of sheets)
      if (bytes && whole(path)) FirstVisit.putIntoGame(path, bytes);
  }

  // Writes again the pixels of each sheet decoded from WebP that the game has read (it removes
  // them once read: they hold the whole picture's memory), before it opens a new canvas; or its
  // PNG fetched again where the WebP cannot be decoded exactly now (no WebGL any more).
  // Resolves when all are there.
  static sheetsAgain() {
    return Promise.all(Array.from(FirstVisit.keptSheets, ([png, webp]) => SheetPixels.decode(webp)
      .catch((error) => {
        console.log(`download: ${png} cannot be decoded exactly again (${error.message || error}): its PNG is fetched`);
        return new Download(png, () => {}).run().then((bytes) => new Uint8Array(bytes), () => null);
      })
      .then((bytes) => bytes && FirstVisit.putIntoGame(png, bytes))));
  }

  // Puts the bytes at `path` under the game's asset folder; false when a file is there already
  // (a sheet the game has not read yet).
  static putIntoGame(path, bytes) {
    const folder = path.slice(0, path.lastIndexOf("/"));
    Module.FS_createPath("/", `assets/${folder}`, true, true);
    try {
      Module.FS_createDataFile(`/assets/${folder}`, path.slice(folder.length + 1), bytes, true, true, true);
      return true;
    } catch (error) {
      return false;
    }
  }

  static runScript(bytes) {
    const script = document.createElement("script");
    script.textContent = new TextDecoder().decode(bytes);
    document.body.appendChild(script);
  }
}

// The WebP of each sheet decoded from it, by the path of the PNG it stands for.
FirstVisit.keptSheets = new Map();
