// The generator in the system's headless Chromium (build-web/generator/, made
// by `make -f tests/web/generator/generator.mk`): each seed's level must be
// byte for byte the desktop's (`build/tare --generate`, same seed and
// difficulty). With --bench it also prints the time of one accepted level in
// the browser beside the solver's on the shipped templates, against the 1 s goal.
//
//   node tests/web/generator.mjs [--from S] [--count N] [--tare build/tare] [--bench]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(path.join(here, "package.json"))("playwright-core");
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
};
const from = Number(arg("--from", "1"));
const count = Number(arg("--count", "12"));
const tare = path.resolve(arg("--tare", path.join(here, "../../build/tare")));
const bench = process.argv.includes("--bench");
const root = path.resolve(process.env.TARE_WEB_DIR || path.join(here, "../../build-web"), "generator");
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
  args: ["--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
         "--disable-sync"],
});
let code = 1;
try {
  const page = await browser.newPage();
  const levels = new Map();
  let figures = null;
  const done = new Promise((resolve) => page.on("console", (m) => {
    const t = m.text();
    if (t.startsWith("LEVEL ")) { const l = JSON.parse(t.slice(6)); levels.set(l.seed, l); }
    if (t.startsWith("GENERATE ")) figures = JSON.parse(t.slice(9));
    if (t === "DONE") resolve();
  }));
  await page.goto(`http://127.0.0.1:${server.address().port}/generator.html?from=${from}&count=${count}` +
                  (bench ? "&bench=1" : ""));
  await Promise.race([done, new Promise((_, reject) => setTimeout(() => reject(new Error("no result in 300 s")), 300000))]);
  let same = 0;
  for (let seed = from; seed < from + count; ++seed) {
    const asked = `${4 + (seed % 7)}.0`;
    let desktop = "";
    try {
      desktop = execFileSync(tare, ["--generate", "--seed", String(seed), "--difficulty", asked],
                             { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
    } catch (e) { desktop = e.stdout || ""; }
    const web = levels.get(seed);
    if (web && web.ok && web.text === desktop) { ++same; continue; }
    console.log(`seed ${seed}: the browser's level ${web ? (web.ok ? "differs from" : "failed; not") : "is missing; not"} the desktop's`);
  }
  console.log(`generator: ${same} of ${count} seeds make the same bytes in the browser as on the desktop`);
  code = same === count ? 0 : 1;
  if (bench && figures) {
    console.log(`generator in the browser: ${figures.levels} levels (${figures.met} within the asked difficulty); ` +
                `one accepted level median ${figures.medianMs.toFixed(1)} ms, max ${figures.maxMs.toFixed(0)} ms ` +
                `(target median < 1000 ms); the solver on their shipped templates median ` +
                `${figures.refMedianMs.toFixed(1)} ms; ratio ${(figures.medianMs / figures.refMedianMs).toFixed(2)}; ` +
                `setup ${figures.setupMs.toFixed(0)} ms`);
    if (figures.medianMs >= 1000) code = 1;
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
