// Runs the browser build of the hint benchmark (build-web/bench/, made by
// `make -f bench/web/hint.mk`) in the system's headless Chromium on a
// phone-sized page and prints its figures beside the desktop target.
import { runPage } from "./runPage.mjs";

const f = await runPage("hint.html", "HINT ");
const fmt = (what, h) => `${what}: ${h.hints} hints, at most ${h.maxStates} states; ` +
  `max ${h.maxMs.toFixed(1)} ms, mean ${h.meanMs.toFixed(2)} ms (target max < 100 ms); ` +
  `fixed 0.01 s step: max ${h.refMaxMs.toFixed(1)} ms; ratio ${(h.maxMs / h.refMaxMs).toFixed(2)}`;
console.log(fmt("hint in the browser, shipped levels", f.shipped));
console.log(fmt("hint in the browser, the worst case (hard levels)", f.hard));
console.log(`hint books in the browser: ${f.books.books} levels' whole graphs, the largest ${f.books.maxStates} ` +
            `states; the longest ${f.books.maxMs.toFixed(1)} ms, searched to its end at once`);
process.exit(f.shipped.maxMs < 100 && f.hard.maxMs < 100 ? 0 : 1);
