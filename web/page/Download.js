// One file of the first visit. A try that fails is made again by itself after a pause that
// grows (0.5, 1, 2 s), four tries in all; a try cut off midway continues from the bytes that
// arrived when the server sends ranges of the file (else it starts again from the first byte).
// A download that failed for good can be run again, and keeps what had arrived.
"use strict";

class Download {
  // `onProgress` is called with the bytes arrived so far whenever more arrive.
  constructor(url, onProgress) {
    this.url = url;
    this.onProgress = onProgress;
    this.chunks = [];
    this.received = 0;
    this.validator = null;  // the first answer's Last-Modified, to ask for the rest of that copy
  }

  // Resolves to the file's bytes (an ArrayBuffer); rejects once the last try failed.
  async run() {
    for (let attempt = 1; ; attempt++) {
      try {
        return await this.attempt();
      } catch (error) {
        console.log(`download: ${this.url} failed (try ${attempt} of ${Download.TRIES}): ${error.message}`);
        if (attempt === Download.TRIES) throw error;
        await new Promise((resolve) => setTimeout(resolve, Download.FIRST_PAUSE_MS * 2 ** (attempt - 1)));
      }
    }
  }

  async attempt() {
    const headers = {};
    if (this.received > 0 && this.validator) {
      headers.Range = `bytes=${this.received}-`;
      headers["If-Range"] = this.validator;
    }
    const response = await fetch(this.url, { headers, cache: this.received > 0 ? "no-store" : "default" });
    if (!this.continues(response)) {
      // A part of another copy: the next try asks for the whole file.
      if (response.status === 206) this.received = 0;
      if (!response.ok || response.status === 206) throw new Error(`the server answered ${response.status}`);
      this.chunks = [];
      this.received = 0;
      this.validator = response.headers.get("Last-Modified");
    }
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      this.chunks.push(value);
      this.received += value.length;
      this.onProgress(this.received);
    }
    return this.bytes();
  }

  // Whether the answer is the rest of the copy that had begun to arrive.
  continues(response) {
    if (response.status !== 206 || response.headers.get("Last-Modified") !== this.validator) return false;
    const range = /^bytes (\d+)-/.exec(response.headers.get("Content-Range") || "");
    return range !== null && Number(range[1]) === this.received;
  }

  bytes() {
    const whole = new Uint8Array(this.received);
    let offset = 0;
    for (const chunk of this.chunks) {
      whole.set(chunk, offset);
      offset += chunk.length;
    }
    return whole.buffer;
  }
}

Download.TRIES = 4;
Download.FIRST_PAUSE_MS = 500;
