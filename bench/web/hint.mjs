// Runs the browser build of the hint benchmark (build-web/bench/, made by
// `make -f bench/web/hint.mk`) in the system's headless Chromium on a
// phone-sized page and prints its figures beside the desktop target.
import fs from "node:fs";
import { createRequire } from "node:module";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
// The browser tests' pinned playwright-core (tests/web/package.json).
const { chromium } = createRequire(path.join(here, "../../tests/web/package.json"))("playwright-core");
const root = path.resolve(process.env.TARE_WEB_DIR || path.join(here, "../../build-web"), "bench");
const MIME = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

const server = http.createServer((req, res) => {
  const file = path.join(root, path.normalize(decodeURIComponent(new URL(req.url, "http://local").pathname)));
  if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { "Content-Type": MIME[path.extname(file)] || "application/octet-stream" });
    res.end(data);
  });
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
let code = 1;
try {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2,
                                             isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const line = new Promise((resolve) => page.on("console", (m) => {
    if (m.text().startsWith("HINT ")) resolve(JSON.parse(m.text().slice(5)));
  }));
  await page.goto(`http://127.0.0.1:${server.address().port}/hint.html`);
  const f = await Promise.race([line, new Promise((_, reject) => setTimeout(() => reject(new Error("no result in 120 s")), 120000))]);
  const fmt = (what, h) => `${what}: ${h.hints} hints, at most ${h.maxStates} states; ` +
    `max ${h.maxMs.toFixed(1)} ms, mean ${h.meanMs.toFixed(2)} ms (target max < 100 ms); ` +
    `fixed 0.01 s step: max ${h.refMaxMs.toFixed(1)} ms; ratio ${(h.maxMs / h.refMaxMs).toFixed(2)}`;
  console.log(fmt("hint in the browser, shipped levels", f.shipped));
  console.log(fmt("hint in the browser, the worst case (hard levels)", f.hard));
  console.log(`hint books in the browser: ${f.books.books} levels' whole graphs, the largest ${f.books.maxStates} ` +
              `states; the longest ${f.books.maxMs.toFixed(1)} ms, searched to its end at once`);
  code = f.shipped.maxMs < 100 && f.hard.maxMs < 100 ? 0 : 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
