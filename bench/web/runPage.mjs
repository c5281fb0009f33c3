// Serves build-web/bench/ on a loopback port and loads one of its pages in
// the system's headless Chromium on a phone-sized page, resolving with the
// JSON of the first console line that starts with `prefix` (a benchmark's
// result line). For the browser benchmarks that are pages of their own.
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

export async function runPage(page, prefix, timeoutMs = 120000) {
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
  try {
    const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2,
                                               isMobile: true, hasTouch: true });
    const tab = await context.newPage();
    const line = new Promise((resolve) => tab.on("console", (m) => {
      if (m.text().startsWith(prefix)) resolve(JSON.parse(m.text().slice(prefix.length)));
    }));
    await tab.goto(`http://127.0.0.1:${server.address().port}/${page}`);
    return await Promise.race([line, new Promise((_, reject) =>
      setTimeout(() => reject(new Error(`no result in ${timeoutMs / 1000} s`)), timeoutMs))]);
  } finally {
    await browser.close();
    server.close();
  }
}
