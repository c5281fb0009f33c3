// make bench-web: the browser build (build-web/) beside a reference page
// (bench/web/reference.html) in the system's headless Chromium, on a phone's
// page (360x640 CSS pixels at device pixel ratio 2, touch), driven by the
// playwright-core of tests/web. Interleaved rounds measure, for each:
//   first frame  - ms from navigation to the first drawn frame
//   dragging     - frames drawn per second while a finger drags a prop in
//                  circles (the reference turns one mesh every frame), on the
//                  phone and on a dense one (390x844 at dpr 3)
//   longest task - the game's longest main-thread task after its first frame
//   still        - frames drawn per second while no finger moves (the busy
//                  level's particles run; the reference draws every frame)
//   idle         - the game's pictures per second in a play view where
//                  nothing moves at all (the first level, its move taught)
// and prints medians, the ratios, and the game's download (gzip).
//   node bench/web/bench.mjs [--rounds N] [--level N] [--seconds S]
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../../tests/web/package.json"));
const { chromium } = require("playwright-core");

const args = process.argv.slice(2);
const arg = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? Number(args[i + 1]) : fallback;
};
const ROUNDS = arg("--rounds", 3);
const LEVEL = arg("--level", -1);
const SECONDS = arg("--seconds", 3);
const game = path.resolve(process.env.TARE_WEB_DIR || path.join(here, "../../build-web"));
const MIME = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

const served = new Map();  // game file -> gzip size
function startServer() {
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, "http://local").pathname);
    const ref = p.startsWith("/bench/");
    if (ref) p = p.slice("/bench".length);
    if (p.endsWith("/")) p += "index.html";
    const root = ref ? here : game;
    const file = path.join(root, path.normalize(p));
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      if (!ref && !served.has(p)) served.set(p, zlib.gzipSync(data, { level: 9 }).length);
      res.writeHead(200, { "Content-Type": MIME[path.extname(file)] || "application/octet-stream",
                           "Content-Length": data.length, "Cache-Control": "no-cache" });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => {
  const s = [...v].sort((a, b) => a - b), n = s.length;
  return n === 0 ? NaN : n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};

// The phone every row but the dense one uses, and a high-density one.
const PHONE = { width: 360, height: 640, dpr: 2 };
const DENSE = { width: 390, height: 844, dpr: 3 };

async function phone(browser, settings, device = PHONE) {
  const context = await browser.newContext({
    viewport: { width: device.width, height: device.height }, deviceScaleFactor: device.dpr, isMobile: true,
    hasTouch: true, serviceWorkers: "block",
  });
  if (settings)
    await context.addInitScript((s) => localStorage.setItem("tare.settings", JSON.stringify(s)), settings);
  // The longest main-thread task from the first frame on (the 3D's first
  // appearance and everything after it), as the browser's long-task entries
  // tell it (tasks over 50 ms).
  await context.addInitScript(() => {
    window.benchLongest = 0;
    new PerformanceObserver((list) => {
      const first = window.tare && window.tare.firstFrameMs;
      for (const e of list.getEntries())
        if (first !== null && first !== undefined && e.startTime >= first)
          window.benchLongest = Math.max(window.benchLongest, e.duration);
    }).observe({ type: "longtask", buffered: true });
  });
  return { context, page: await context.newPage() };
}

async function until(what, fn, ms = 15000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await fn()) return;
    await sleep(50);
  }
  throw new Error("timed out waiting for " + what);
}

const driver = async (page, line) => JSON.parse(await page.evaluate((l) => window.tare.driver(l), line));
async function pagePoint(page, screen) {
  const r = await page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect();
    return [b.left, b.top, window.tare.pixelRatio()];
  });
  return { x: r[0] + screen[0] / r[2], y: r[1] + screen[1] / r[2] };
}

// Frames per second of `count()` over a few seconds while `during(t)` runs.
async function rate(count, during) {
  const a = await count(), t0 = Date.now();
  while (Date.now() - t0 < SECONDS * 1000) {
    if (during) await during((Date.now() - t0) / 1000);
    await sleep(16);
  }
  return ((await count()) - a) / ((Date.now() - t0) / 1000);
}

// From navigation to the play view; the first frame's time.
async function play(browser, url, settings, device = PHONE) {
  const { context, page } = await phone(browser, settings, device);
  await page.goto(url);
  await page.waitForFunction(() => window.tare && window.tare.firstFrameMs !== null, null, { timeout: 30000 });
  const firstFrame = await page.evaluate(() => window.tare.firstFrameMs);
  await until("the start panel", async () => (await driver(page, "state")).panel === "StartPanel");
  const start = await driver(page, "inspect StartPanel/btn_ClickStart");
  const p = await pagePoint(page, start.screen);
  await page.touchscreen.tap(p.x, p.y);
  await until("the play view", async () => (await driver(page, "state")).state === "Start", 30000);
  await sleep(2500);  // the start animations settle
  return { context, page, firstFrame };
}

// Pictures drawn per second while a finger drags a movable prop in circles.
async function drag(context, page) {
  const drawn = () => page.evaluate(() => window.tare.framesDrawn());
  const s = await driver(page, "state");
  const prop = s.props.find((q) => q.active && q.isCanMove && !q.isOnScale);
  const from = await pagePoint(page, prop.screen);
  const cdp = await context.newCDPSession(page);
  const touch = (type, q) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: q ? [{ x: q.x, y: q.y }] : [] });
  await touch("touchStart", from);
  const dragging = await rate(drawn, (t) =>
    touch("touchMove", { x: from.x + 18 * (Math.cos(t * 6) - 1), y: from.y + 18 * Math.sin(t * 6) }));
  const frameMs = await page.evaluate(() => window.tare.frameMs());  // the wasm's own work, smoothed
  await touch("touchEnd");
  return { dragging, frameMs, prop: prop.path };
}

async function gameRound(browser, url) {
  const level = LEVEL >= 0 ? { Map: LEVEL } : null;
  const { context, page, firstFrame } = await play(browser, url, level);
  const still = await rate(() => page.evaluate(() => window.tare.framesDrawn()));
  const { dragging, frameMs, prop } = await drag(context, page);
  const longest = await page.evaluate(() => window.benchLongest);
  await context.close();
  const dense = await play(browser, url, level, DENSE);
  const denseDragging = (await drag(dense.context, dense.page)).dragging;
  await dense.context.close();
  const quiet = await play(browser, url, { Taught_scale: 1 });
  const idle = await rate(() => quiet.page.evaluate(() => window.tare.framesDrawn()));
  await quiet.context.close();
  return { firstFrame, dragging, denseDragging, still, idle, frameMs, longest, prop };
}

async function referenceRound(browser, url, shadow) {
  const open = async (query, device = PHONE) => {
    const { context, page } = await phone(browser, null, device);
    await page.goto(url + "bench/reference.html?" + query);
    await page.waitForFunction(() => window.reference && window.reference.firstFrameMs !== null, null,
                               { timeout: 30000 });
    return { context, page };
  };
  let { context, page } = await open(`shadow=${shadow ? 1 : 0}`);
  const firstFrame = await page.evaluate(() => window.reference.firstFrameMs);
  await sleep(500);
  const frames = () => page.evaluate(() => window.reference.frames);
  const still = await rate(frames);
  await context.close();
  ({ context, page } = await open(`shadow=${shadow ? 1 : 0}&moving=1`));
  await sleep(500);
  const dragging = await rate(() => page.evaluate(() => window.reference.frames));
  await context.close();
  ({ context, page } = await open(`shadow=${shadow ? 1 : 0}&moving=1`, DENSE));
  await sleep(500);
  const denseDragging = await rate(() => page.evaluate(() => window.reference.frames));
  await context.close();
  return { firstFrame, dragging, denseDragging, still };
}

async function main() {
  if (!fs.existsSync(path.join(game, "tare.wasm"))) {
    console.error(`no web build in ${game}: run make web`);
    process.exit(2);
  }
  const server = await startServer();
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.TARE_CHROMIUM || "/usr/bin/chromium",
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const rows = { game: [], plain: [], shadow: [] };
  let prop = "";
  for (let r = 0; r < ROUNDS; ++r) {
    const g = await gameRound(browser, url);
    prop = g.prop;
    rows.game.push(g);
    rows.plain.push(await referenceRound(browser, url, false));
    rows.shadow.push(await referenceRound(browser, url, true));
  }
  await browser.close();
  server.close();
  const m = (list, key) => median(list.map((x) => x[key]));
  const line = (label, key, unit, digits) => {
    const g = m(rows.game, key), p = m(rows.plain, key), s = m(rows.shadow, key);
    const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : "-");
    console.log(`${label.padEnd(24)}${g.toFixed(digits).padStart(9)}${p.toFixed(digits).padStart(12)}` +
                `${ratio(g, p).padStart(7)}${s.toFixed(digits).padStart(12)}${ratio(g, s).padStart(7)}  ${unit}`);
  };
  console.log(`browser, 360x640 CSS px at dpr 2 (SwiftShader); ${ROUNDS} interleaved rounds; ` +
              `game level ${LEVEL >= 0 ? LEVEL : "as stored (first)"}, dragging ${prop}`);
  console.log(`${"".padEnd(24)}${"game".padStart(9)}${"ref".padStart(12)}${"ratio".padStart(7)}` +
              `${"ref+shadow".padStart(12)}${"ratio".padStart(7)}`);
  line("first frame", "firstFrame", "ms after navigation", 0);
  line("dragging", "dragging", "frames drawn per second", 1);
  line("dragging 390x844 dpr 3", "denseDragging", "frames drawn per second", 1);
  line("still", "still", "frames drawn per second", 1);
  console.log(`${"idle (nothing moves)".padEnd(24)}${m(rows.game, "idle").toFixed(1).padStart(9)}` +
              `  pictures drawn per second in the first level's play view; goal 0`);
  const drawMs = 1000 / m(rows.game, "dragging");
  console.log(`while dragging: ${drawMs.toFixed(1)} ms a picture, of which ${m(rows.game, "frameMs").toFixed(1)} ms ` +
              `the game's frame on the main thread (game, physics, planning, GL calls)`);
  const gzip = [...served.values()].reduce((a, b) => a + b, 0);
  console.log(`game download: ${(gzip / 1024).toFixed(1)} KB gzip (${[...served.keys()].join(", ")})`);
  const goal = (what, ok, text) => console.log(`goal ${ok ? "met    " : "MISSED "} ${what}: ${text}`);
  const drag = m(rows.game, "dragging") / m(rows.plain, "dragging");
  const first = m(rows.game, "firstFrame") / m(rows.plain, "firstFrame");
  const dense = m(rows.game, "denseDragging") / m(rows.plain, "denseDragging");
  const longest = m(rows.game, "longest");
  console.log(`longest main-thread task after the first frame: ${longest.toFixed(0)} ms ` +
              `(0: none over 50 ms)`);
  goal("browser dragging", drag >= 1, `${drag.toFixed(2)}x the reference without shadows (goal >= 1)`);
  goal("browser dragging at 390x844 dpr 3", dense >= 1,
       `${dense.toFixed(2)}x the reference without shadows (goal >= 1)`);
  goal("browser first frame", first <= 1.5, `${first.toFixed(2)}x the reference page (goal <= 1.5)`);
  goal("no long task after the first frame", longest < 50, `${longest.toFixed(0)} ms (goal < 50 ms)`);
  goal("browser idle play view", m(rows.game, "idle") === 0,
       `${m(rows.game, "idle").toFixed(1)} pictures per second (goal 0)`);
  goal("web download", gzip <= 600 * 1024, `${(gzip / 1024).toFixed(1)} KB gzip (goal <= 600 KB)`);
}

main().catch((e) => { console.error(e); process.exit(1); });
