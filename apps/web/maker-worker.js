// The background level maker's worker: loads maker.js (the generator built
// for the browser, with the content it reads) and answers each order the
// page posts, {key, seed, tenths}, with {key, answer} (answer: the JSON text
// of tare_make). Orders wait in line while the module starts.
"use strict";
const queue = [];
let ready = false;

function work() {
  while (ready && queue.length) {
    const order = queue.shift();
    let answer;
    try {
      answer = Module.ccall("tare_make", "string", ["string", "number"], [order.seed, order.tenths]);
    } catch (e) {
      answer = JSON.stringify({ ok: false, text: "", error: "the worker failed: " + e });
    }
    postMessage({ key: order.key, answer });
  }
}

self.Module = {
  print: () => {},
  printErr: (text) => console.warn("maker: " + text),
  onRuntimeInitialized: () => { ready = true; work(); },
};
self.onmessage = (event) => { queue.push(event.data); work(); };
importScripts("maker.js");
