// Runs the browser build of the editor benchmark (build-web/bench/, made by
// `make -f bench/web/editor.mk`) on a phone-sized page: the editor's verdict
// after an edit, beside the same verdict stepped at the game's fixed 0.01 s
// from the same run.
import { runPage } from "./runPage.mjs";

const f = await runPage("editor.html", "EDITOR ");
console.log(`editor verdict after an edit in the browser: ${f.edits} edits of a 6-prop draft (${f.playable} fair); ` +
            `median ${f.medianMs.toFixed(1)} ms, max ${f.maxMs.toFixed(1)} ms (goal median < 50 ms); ` +
            `fixed 0.01 s step: median ${f.refMedianMs.toFixed(1)} ms; ratio ${(f.medianMs / f.refMedianMs).toFixed(2)}` +
            (f.medianMs < 50 ? "  [met]" : "  [missed]"));
process.exit(f.medianMs < 50 ? 0 : 1);
