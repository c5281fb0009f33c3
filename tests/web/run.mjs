// Browser tests of the web build (build-web/, made by `make web`): the system's
// headless Chromium, driven by playwright-core, on a phone-sized page
// (360x640 CSS pixels, device pixel ratio 2, touch). Serves the build itself on
// a loopback port. Prints the download size (gzip), the time to the first
// frame and the play view's frame rate, then "N passed, N failed".
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.env.TARE_WEB_DIR || path.join(here, "../../build-web"));
const DPR = 2;
const MIME = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json", ".png": "image/png",
};

// ------------------------------------------------------------ server

const served = new Map();  // file -> gzip size, for the download figure
function startServer() {
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, "http://local").pathname);
    if (p.endsWith("/")) p += "index.html";
    const file = path.join(root, path.normalize(p));
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      if (!served.has(p)) served.set(p, zlib.gzipSync(data, { level: 9 }).length);
      res.writeHead(200, { "Content-Type": MIME[path.extname(file)] || "application/octet-stream",
                           "Content-Length": data.length, "Cache-Control": "no-cache" });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// ------------------------------------------------------------ helpers

async function newPhone(browser, initScript, serviceWorkers = "block", viewport = { width: 360, height: 640 }) {
  const context = await browser.newContext({
    viewport, deviceScaleFactor: DPR, isMobile: true, hasTouch: true,
    serviceWorkers,
  });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  page.on("pageerror", (e) => console.log("  page error:", e.message));
  return { context, page };
}

async function driver(page, line) {
  const text = await page.evaluate((l) => window.tare.driver(l), line);
  return JSON.parse(text);
}
const state = (page) => driver(page, "state");

async function until(what, fn, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await fn();
    if (last) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error("timed out waiting for " + what);
}

const audioState = (page) => page.evaluate(() => window.tare.audioState());
const firstFrameDrawn = (page) =>
  page.waitForFunction(() => window.tare && window.tare.firstFrameMs !== null, null, { timeout: 20000 });

async function open(page, url) {
  await page.goto(url);
  await firstFrameDrawn(page);
  return { firstFrameMs: await page.evaluate(() => window.tare.firstFrameMs) };
}

// A driver screen point (device pixels on the canvas) as a page point (CSS pixels).
async function pagePoint(page, screen) {
  const rect = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return [r.left, r.top, window.tare.pixelRatio()];
  });
  return { x: rect[0] + screen[0] / rect[2], y: rect[1] + screen[1] / rect[2] };
}

async function screenOf(page, name) {
  const j = await driver(page, "inspect " + name);
  if (!j.ok) throw new Error(name + ": " + j.error);
  return pagePoint(page, j.screen);
}

async function touchTap(page, name) {
  const p = await screenOf(page, name);
  await page.touchscreen.tap(p.x, p.y);
}

// A real finger drag: down on FROM, moves over about half a second, up on TO.
async function touchDrag(page, from, to) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, p) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: p ? [{ x: p.x, y: p.y }] : [] });
  await send("touchStart", from);
  for (let i = 1; i <= 30; ++i) {
    const t = i / 30;
    await send("touchMove", { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t });
    await new Promise((r) => setTimeout(r, 16));
  }
  await send("touchEnd");
  await cdp.detach();
}

const waitPanel = (page, panel, ms = 10000) =>
  until("panel " + panel, async () => (await state(page)).panel === panel, ms);

// From a fresh load to play: loading panel, start panel, a finger on start.
async function startPlaying(page) {
  await waitPanel(page, "StartPanel");
  await touchTap(page, "StartPanel/btn_ClickStart");
  await until("play view", async () => {
    const s = await state(page);
    return s.panel === "MainPanel" && s.state === "Start";
  });
}

async function dragSolutionMove(page) {
  const s = await state(page);
  const move = s.level.solution[0];
  const prop = s.props.find((p) => p.name === move[0] || p.path.endsWith(move[0]));
  const from = await pagePoint(page, prop.screen);
  const to = await screenOf(page, move[1]);
  await touchDrag(page, from, to);
  return s.scale.display;
}

const noticeShown = (page) =>
  page.evaluate(() => getComputedStyle(document.getElementById("notice")).display !== "none");

// ------------------------------------------------------------ tests

const tests = [];
const test = (name, fn) => tests.push({ name, fn });
const figures = {};
function check(cond, message) { if (!cond) throw new Error(message); }

let url;

test("the page loads, draws, and a touch on start starts the game", async (browser) => {
  const { context, page } = await newPhone(browser);
  const { firstFrameMs } = await open(page, url);
  figures.firstFrameMs = firstFrameMs;
  const { colours } = await page.evaluate(() => window.tare.probe());
  check(colours >= 3, `the canvas looks blank (${colours} colours)`);
  const size = await page.evaluate(() => [canvas.width, canvas.height]);
  check(size[0] === 720 && size[1] === 1280, "drawing buffer " + size + " is not CSS size x dpr");
  // The menu's 3D behind the start panel, kept from earlier frames while only
  // the hand moves: it must reach the canvas (it once came out black).
  await waitPanel(page, "StartPanel");
  await new Promise((r) => setTimeout(r, 1000));
  const menu = await page.evaluate(() => window.tare.probe());
  check(menu.black < 26, `the menu's 3D is missing: ${menu.black} of 256 grid points are black`);
  await startPlaying(page);
  await until("sound to run after the first tap", async () => (await audioState(page)) === "running", 2000);
  check(!(await noticeShown(page)), "the storage notice shows although storage works");
  const answer = await driver(page, "step 1");
  check(answer.ok === false && /real time/.test(answer.error), "step answered " + JSON.stringify(answer));
  await context.close();
});

// A still play view draws nothing once the start animations have settled
// (the first level's move already taught, so no ghost hand loops); a drag
// draws again. The frame rate while dragging is make bench-web's.
test("a still play view draws no pictures, a drag does", async (browser) => {
  const { context, page } = await newPhone(browser, () =>
    localStorage.setItem("tare.settings", JSON.stringify({ Taught_scale: 1 })));
  await open(page, url);
  await startPlaying(page);
  await new Promise((r) => setTimeout(r, 1500));
  const drawn = () => page.evaluate(() => window.tare.framesDrawn());
  const a = await drawn(), t0 = Date.now();
  await new Promise((r) => setTimeout(r, 2000));
  const b = await drawn();
  figures.idleDraws = (b - a) / ((Date.now() - t0) / 1000);
  check(b === a, `the still play view drew ${b - a} pictures in 2 s`);
  const s = await state(page);
  const prop = s.props.find((p) => p.active && p.isCanMove);
  const from = await pagePoint(page, prop.screen);
  await touchDrag(page, from, { x: from.x + 30, y: from.y - 60 });
  check((await drawn()) > b + 5, "a drag drew no new pictures");
  await context.close();
});

test("each phone gets the field of view of its aspect, on load and after a rotation", async (browser) => {
  const phones = [[390, 844, 26.5], [360, 800, 27]];
  for (const [width, height, fov] of phones) {
    const { context, page } = await newPhone(browser, null, "block", { width, height });
    await open(page, url);
    const s = await state(page);
    check(s.camera.fov === fov, `${width}x${height}: field of view ${s.camera.fov}, not ${fov}`);
    // Turned to landscape the canvas is a 9:16 frame (16:9 is the normal class).
    await page.setViewportSize({ width: height, height: width });
    await until(`${width}x${height} turned: field of view 22`, async () => (await state(page)).camera.fov === 22, 3000);
    await page.setViewportSize({ width, height });
    await until(`${width}x${height} back: field of view ${fov}`, async () => (await state(page)).camera.fov === fov,
                3000);
    await context.close();
  }
});

test("a touch drag puts a prop on the scale, and progress survives a reload", async (browser) => {
  const { context, page } = await newPhone(browser);
  await open(page, url);
  await startPlaying(page);
  const before = await dragSolutionMove(page);
  await until("the scale display to change", async () => (await state(page)).scale.display !== before, 3000);
  await until("the win view", async () => (await state(page)).views.win, 5000);
  await touchTap(page, "btn_NextLevel");
  await until("level 2 stored", async () => (await state(page)).prefs.Level === 1, 5000);
  const stored = await page.evaluate(() => localStorage.getItem("tare.settings"));
  check(JSON.parse(stored).Level === 1, "localStorage holds " + stored);
  await page.reload();
  await firstFrameDrawn(page);
  await waitPanel(page, "StartPanel");
  const s = await state(page);
  check(s.level.number === 2 && s.prefs.Level === 1,
        `after reload: level ${s.level.number}, prefs ${JSON.stringify(s.prefs)}`);
  await context.close();
});

test("a second finger changes nothing and a cancelled touch puts the prop back", async (browser) => {
  const { context, page } = await newPhone(browser);
  await open(page, url);
  await startPlaying(page);
  const s = await state(page);
  const prop = s.props.find((p) => p.active && p.isCanMove && !p.isOnScale);
  const from = await pagePoint(page, prop.screen);
  const other = { x: from.x, y: from.y + 150 };
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  await send("touchStart", [{ x: from.x, y: from.y, id: 1 }]);
  for (let i = 1; i <= 10; ++i) {
    await send("touchMove", [{ x: from.x + 4 * i, y: from.y - 4 * i, id: 1 }]);
    await new Promise((r) => setTimeout(r, 16));
  }
  await send("touchStart", [{ x: from.x + 40, y: from.y - 40, id: 1 }, { x: other.x, y: other.y, id: 2 }]);
  await send("touchMove", [{ x: from.x + 40, y: from.y - 40, id: 1 }, { x: other.x + 30, y: other.y, id: 2 }]);
  // The second finger lifts: the active points are the first finger alone (a
  // touchEnd would lift every finger).
  await send("touchMove", [{ x: from.x + 40, y: from.y - 40, id: 1 }]);
  await new Promise((r) => setTimeout(r, 300));
  await until("the first finger to keep the prop", async () => (await state(page)).held !== null, 2000);
  const held = await state(page);
  check(held.held === prop.path || held.held === prop.name, "held " + JSON.stringify(held.held));
  await send("touchCancel", []);
  await cdp.detach();
  await until("the prop back at rest", async () => {
    const now = await state(page);
    const p = now.props.find((q) => q.path === prop.path);
    return now.held === null && p.position.every((v, i) => Math.abs(v - prop.position[i]) < 1e-3);
  }, 2000);
  await context.close();
});

test("storage that throws keeps the game playable and says so on the start panel", async (browser) => {
  const { context, page } = await newPhone(browser, () => {
    const refuse = () => { throw new DOMException("blocked", "SecurityError"); };
    Storage.prototype.getItem = refuse;
    Storage.prototype.setItem = refuse;
  });
  await open(page, url);
  await waitPanel(page, "StartPanel");
  await until("the storage notice", () => noticeShown(page), 2000);
  await startPlaying(page);
  check(!(await noticeShown(page)), "the notice stays after the start panel closed");
  const before = await dragSolutionMove(page);
  await until("the scale display to change", async () => (await state(page)).scale.display !== before, 3000);
  await context.close();
});

// What the game cannot read is set aside under a key of its own with one
// message, as the desktop does with its files, and play starts from
// defaults; an oversized store is set aside whole.
test("stored values the game cannot read are set aside, not replaced", async (browser) => {
  const big = JSON.stringify({ Map: 2, junk: "x".repeat(300 * 1024) });
  const cases = [
    ["tare.settings", "{\"Map\": 3", "not valid JSON"],
    ["tare.settings", "[1, 2]", "not a JSON object"],
    ["tare.settings", "\"Map\"", "not a JSON object"],
    ["tare.settings", "{\"Map\": \"3\", \"Level\": 4}", "value of \"Map\" is not an integer"],
    ["tare.settings", "{\"Map\": 1, \"Level\": 4294967297}", "value of \"Level\" is out of range"],
    ["tare.settings", big, "larger than 256 KiB"],
    ["tare.progress", "{\"Stars0\": 2.5}", "value of \"Stars0\" is not an integer, a text or a document"],
  ];
  for (const [key, garbage, reason] of cases) {
    const { context, page } = await newPhone(browser);
    const warnings = [];
    page.on("console", (m) => { if (/damaged/.test(m.text())) warnings.push(m.text()); });
    await page.addInitScript(([k, v]) => {
      if (!sessionStorage.getItem("seeded")) {
        localStorage.setItem(k, v);
        sessionStorage.setItem("seeded", "1");
      }
    }, [key, garbage]);
    await open(page, url);  // the stores are read before the first frame, and the level index written in it
    const stored = await page.evaluate((k) => ({ aside: localStorage.getItem(k + ".damaged-1"),
                                                now: localStorage.getItem(k) }), key);
    check(stored.aside === garbage, `${reason}: ${key}.damaged-1 holds ${String(stored.aside).slice(0, 80)}`);
    check(warnings.length === 1 && warnings[0].includes(reason), `${reason}: told ${JSON.stringify(warnings)}`);
    const s = await state(page);
    check(s.level.number === 1, `${reason}: level ${s.level.number}, not the default`);
    if (key === "tare.settings")
      check(JSON.stringify(JSON.parse(stored.now)) === JSON.stringify(s.prefs), `${reason}: stored ${stored.now}`);
    await context.close();
  }
});

// A full quota refuses the win's saves: the player is told on screen while
// nothing is saved, the game plays on, and once space is free the saves go
// through on their own (the notice goes) and survive a reload.
test("a full quota that later frees: told while not saved, saved once it frees", async (browser) => {
  const { context, page } = await newPhone(browser, () => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) {
      if (window.quotaFull) throw new DOMException("full", "QuotaExceededError");
      return setItem.call(this, k, v);
    };
  });
  await open(page, url);
  await startPlaying(page);
  check(!(await noticeShown(page)), "the notice shows while storage works");
  await page.evaluate(() => { window.quotaFull = true; });
  await dragSolutionMove(page);
  await until("the win view", async () => (await state(page)).views.win, 5000);
  await touchTap(page, "btn_NextLevel");
  await until("level 2 in play", async () => (await state(page)).level.number === 2, 5000);
  await until("the notice while saves are refused", () => noticeShown(page), 3000);
  const text = await page.evaluate(() => document.getElementById("notice").textContent);
  check(/not being saved/.test(text), "the notice says " + text);
  const held = await page.evaluate(() => [localStorage.getItem("tare.settings"), localStorage.getItem("tare.progress")]);
  check(!held[1] || !JSON.parse(held[1]).Stars0, "the refused stars are stored: " + held[1]);
  await page.evaluate(() => { window.quotaFull = false; });
  await until("the notice to go once the saves went through", async () => !(await noticeShown(page)), 6000);
  const saved = await page.evaluate(() => [localStorage.getItem("tare.settings"), localStorage.getItem("tare.progress")]);
  check(JSON.parse(saved[0]).Level === 1 && JSON.parse(saved[1]).Stars0 === 3, "stored after the quota freed: " + saved);
  await page.reload();
  await firstFrameDrawn(page);
  await waitPanel(page, "StartPanel");
  check((await state(page)).level.number === 2, "after the reload: level " + (await state(page)).level.number);
  await context.close();
});

// A reload at any moment around the next level's save leaves the pair from
// before the win or after it, never one of each, and nothing damaged.
test("a reload during the save loses nothing and damages nothing", async (browser) => {
  const { context, page } = await newPhone(browser);
  const damaged = [];
  page.on("console", (m) => { if (/damaged|missing/.test(m.text())) damaged.push(m.text()); });
  await open(page, url);
  for (const [round, delay] of [0, 200, 400].entries()) {
    // Each round wins the first level again, with the count where it stands.
    await page.evaluate((won) => localStorage.setItem("tare.settings", JSON.stringify({ Map: 0, Level: won })), round);
    await page.reload();
    await firstFrameDrawn(page);
    await startPlaying(page);
    const before = await state(page);
    await dragSolutionMove(page);
    await until("the win view", async () => (await state(page)).views.win, 5000);
    await touchTap(page, "btn_NextLevel");
    await new Promise((r) => setTimeout(r, delay));
    await page.reload();
    await firstFrameDrawn(page);
    await waitPanel(page, "StartPanel");
    const s = await state(page);
    const pair = [s.prefs.Map, s.prefs.Level || 0];
    const old = [0, round];
    const next = [old[0] + 1, old[1] + 1];
    check(JSON.stringify(pair) === JSON.stringify(old) || JSON.stringify(pair) === JSON.stringify(next),
          `reload ${delay} ms after the tap: stored ${pair}, expected ${old} or ${next}`);
    check(s.progress["Stars" + old[0]] === 3, `reload ${delay} ms after the tap: progress ${JSON.stringify(s.progress)}`);
  }
  check(damaged.length === 0, "told: " + damaged.join(" | "));
  const keys = await page.evaluate(() => Object.keys(localStorage).sort());
  check(JSON.stringify(keys) === JSON.stringify(["tare.progress", "tare.progress.bak", "tare.settings", "tare.settings.bak"]),
        "stored keys " + keys);
  await context.close();
});

test("a hidden page stops game time and resumes without a jump", async (browser) => {
  const { context, page } = await newPhone(browser);
  await open(page, url);
  await waitPanel(page, "StartPanel");
  await page.touchscreen.tap(20, 20);  // sound starts at the first touch
  await until("sound to run", async () => (await audioState(page)) === "running", 2000);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    const visibility = h ? "hidden" : "visible";
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  const t0 = (await state(page)).time;
  await new Promise((r) => setTimeout(r, 1000));
  const t1 = (await state(page)).time;
  check(t1 === t0, `time moved while hidden: ${t0} -> ${t1}`);
  const audio = await page.evaluate(() => tare.audioState());
  check(audio !== "running", "sound still runs while hidden");
  await setHidden(false);
  await new Promise((r) => setTimeout(r, 300));
  const t2 = (await state(page)).time;
  check(t2 > t1 && t2 - t1 < 0.6, `after showing again: ${t1} -> ${t2}`);
  await until("sound to run again", async () => (await audioState(page)) === "running", 2000);
  await context.close();
});

test("a lost WebGL context pauses the game and drawing comes back on restore", async (browser) => {
  const { context, page } = await newPhone(browser);
  await open(page, url);
  await waitPanel(page, "StartPanel");
  await page.evaluate(() => {
    const gl = document.getElementById("canvas").getContext("webgl2");
    window.loseContext = gl.getExtension("WEBGL_lose_context");
    window.loseContext.loseContext();
  });
  await new Promise((r) => setTimeout(r, 200));
  const t0 = (await state(page)).time;
  await new Promise((r) => setTimeout(r, 500));
  check((await state(page)).time === t0, "time moved while the context was lost");
  await page.evaluate(() => window.loseContext.restoreContext());
  await until("time to move again", async () => (await state(page)).time > t0, 3000);
  const { colours } = await page.evaluate(() => window.tare.probe());
  check(colours >= 3, `nothing drawn after the restore (${colours} colours)`);
  await startPlaying(page);
  await context.close();
});

test("installable: a portrait manifest with generated icons, and an offline start", async (browser) => {
  const { context, page } = await newPhone(browser, null, "allow");
  await open(page, url);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    return (await fetch(link.href)).json();
  });
  check(manifest.display === "standalone" && manifest.orientation === "portrait", JSON.stringify(manifest));
  for (const icon of manifest.icons) {
    const png = fs.readFileSync(path.join(root, icon.src));
    const [w, h] = [png.readUInt32BE(16), png.readUInt32BE(20)];
    check(icon.sizes === `${w}x${h}`, `${icon.src} is ${w}x${h}, the manifest says ${icon.sizes}`);
  }
  await page.evaluate(() => navigator.serviceWorker.ready);
  const controlled = () => page.evaluate(() => !!navigator.serviceWorker.controller);
  await until("the page to be controlled", controlled, 5000).catch(() => page.reload());
  await context.setOffline(true);
  await page.reload();
  await firstFrameDrawn(page);
  await waitPanel(page, "StartPanel");
  await context.close();
});

// No audio context before the first touch; the music starts with it, stops
// with the sound switch and comes back with it, and pauses with the page.
test("the music starts at the first touch, follows the sound switch and stops when hidden", async (browser) => {
  const { context, page } = await newPhone(browser);
  await open(page, url);
  await waitPanel(page, "StartPanel");
  check((await audioState(page)) === "none", "an audio context exists before any touch");
  check(!(await state(page)).music.playing, "music before the first touch");
  await touchTap(page, "StartPanel/btn_Setting");
  const music = async () => (await state(page)).music.playing;
  await until("the music after the first touch", music, 3000);
  check((await audioState(page)) === "running", "the audio context is " + (await audioState(page)));
  await until("the setting panel", async () => (await driver(page, "inspect SettingPanel/btn_MusicSwitch")).active, 3000);
  await touchTap(page, "SettingPanel/btn_MusicSwitch");
  await until("the music to stop with the switch", async () => !(await music()), 3000);
  await touchTap(page, "SettingPanel/btn_MusicSwitch");
  await until("the music to come back with the switch", music, 3000);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  check(!(await music()), "the music plays on in a hidden page");
  await setHidden(false);
  await until("the music to resume with the page", music, 3000);
  await context.close();
});

test("the sound switch flips by touch", async (browser) => {
  const { context, page } = await newPhone(browser);
  await open(page, url);
  await waitPanel(page, "StartPanel");
  const before = (await state(page)).switches.sound;
  await touchTap(page, "StartPanel/btn_Setting");
  const shown = async () => (await driver(page, "inspect SettingPanel/btn_MusicSwitch")).active;
  await until("the setting panel", shown, 3000);
  await touchTap(page, "SettingPanel/btn_MusicSwitch");
  await until("the switch to flip", async () => (await state(page)).switches.sound === !before, 3000);
  await context.close();
});

// The browser's languages choose the game's: a Polish browser gets the
// Polish table, and the settings' language button steps on to the next.
test("the game speaks the browser's language, and the language button changes it", async (browser) => {
  const context = await browser.newContext({
    viewport: { width: 360, height: 640 }, deviceScaleFactor: DPR, isMobile: true, hasTouch: true,
    serviceWorkers: "block", locale: "pl-PL",
  });
  const page = await context.newPage();
  await open(page, url);
  await waitPanel(page, "StartPanel");
  const text = async (name) => (await driver(page, "inspect " + name)).text;
  check((await text("StartPanel/btn_ClickStart/Label")) === "GRAJ", "the start button is not Polish");
  check((await page.evaluate(() => document.documentElement.lang)) === "pl", "the page is not marked Polish");
  check((await page.evaluate(() => document.getElementById("notice").textContent)).startsWith("Ta przeglądarka"),
    "the page's storage notice is not Polish");
  await touchTap(page, "StartPanel/btn_Setting");
  await until("the setting panel", async () => (await driver(page, "inspect SettingPanel/btn_Language")).active, 3000);
  check((await text("SettingPanel/btn_Language/text_Language")) === "POLSKI", "the language button does not name Polish");
  await touchTap(page, "SettingPanel/btn_Language");
  await until("the next language", async () => (await text("SettingPanel/Title")) === "AJUSTES", 3000);
  await context.close();
});

test("a mouse plays on a landscape desktop page (letterboxed portrait)", async (browser) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 },
                                             serviceWorkers: "block" });
  const page = await context.newPage();
  await open(page, url);
  const box = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return [r.left, r.width, r.height];
  });
  check(Math.abs(box[1] / box[2] - 9 / 16) < 0.01 && box[0] > 0, "not a centred portrait frame: " + box);
  await waitPanel(page, "StartPanel");
  const start = await screenOf(page, "StartPanel/btn_ClickStart");
  await page.mouse.click(start.x, start.y);
  await until("play view", async () => (await state(page)).state === "Start");
  const s = await state(page);
  const prop = s.props.find((p) => p.name === s.level.solution[0][0]);
  const from = await pagePoint(page, prop.screen), to = await screenOf(page, "scale");
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  // Past the canvas's edge and back: the drag is followed outside the canvas.
  await page.mouse.move(box[0] - 40, from.y, { steps: 10 });
  await page.mouse.move(to.x, to.y, { steps: 20 });
  await page.mouse.up();
  const changed = async () => (await state(page)).scale.display !== s.scale.display;
  await until("the scale display to change", changed, 3000);
  await context.close();
});

// A window that loses focus mid-drag loses the button's release: the drag
// ends there and the prop goes back.
test("a mouse drag ends when the window loses focus", async (browser) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 },
                                             serviceWorkers: "block" });
  const page = await context.newPage();
  await open(page, url);
  await waitPanel(page, "StartPanel");
  const start = await screenOf(page, "StartPanel/btn_ClickStart");
  await page.mouse.click(start.x, start.y);
  await until("play view", async () => (await state(page)).state === "Start");
  const s = await state(page);
  const prop = s.props.find((p) => p.active && p.isCanMove && !p.isOnScale);
  const from = await pagePoint(page, prop.screen);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 30, from.y - 30, { steps: 5 });
  await until("the prop held", async () => (await state(page)).held !== null, 2000);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
  await until("the prop back at rest", async () => {
    const now = await state(page);
    const p = now.props.find((q) => q.path === prop.path);
    return now.held === null && p.position.every((v, i) => Math.abs(v - prop.position[i]) < 1e-3);
  }, 2000);
  await page.mouse.up();
  await context.close();
});

// The chapter map of a player one level in: the star total, the first
// level's stars, and its replay played by touch there and back; the list's
// stored Map and Level stay as they were and the SDK hears nothing of it.
test("the chapter map shows the stars won and replays a played level, back to the map", async (browser) => {
  const { context, page } = await newPhone(browser, () => {
    localStorage.setItem("tare.settings", JSON.stringify({ Map: 1, Level: 1 }));
    localStorage.setItem("tare.progress", JSON.stringify({ Stars0: 2, Taught_scale: 1, "list/reached": 1 }));
  });
  await open(page, url);
  await waitPanel(page, "StartPanel");
  await touchTap(page, "StartPanel/btn_Chapters");
  await waitPanel(page, "ChapterPanel");
  const total = await driver(page, "inspect ChapterPanel/text_Total");
  check(/^★ 2 \/ \d+$/.test(total.text), "the star total reads " + JSON.stringify(total.text));
  const sdk = (await state(page)).analytics.length;
  await touchTap(page, "btn_Level0");
  await until("the replay in play", async () => {
    const s = await state(page);
    return s.panel === "MainPanel" && s.state === "Start" && s.mode && s.mode.kind === "chapter";
  });
  await dragSolutionMove(page);
  await until("the win view", async () => (await state(page)).views.win);
  await touchTap(page, "btn_NextLevel");
  await until("back on the map", async () => {
    const s = await state(page);
    return s.panel === "ChapterPanel" && s.mode === null;
  });
  const s = await state(page);
  check(s.prefs.Map === 1 && s.prefs.Level === 1, "the replay moved the list: " + JSON.stringify(s.prefs));
  check(s.progress.Stars0 === 3, "the better stars were not kept: " + JSON.stringify(s.progress));
  check(s.analytics.length === sdk, "the SDK heard of the replay");
  const stored = JSON.parse(await page.evaluate(() => localStorage.getItem("tare.settings")));
  check(stored.Map === 1 && stored.Level === 1, "stored settings " + JSON.stringify(stored));
  await context.close();
});

// Chapter 2 of the map: locked (and saying what opens it) until every level
// of chapter 1 is played, then open with its first level to start.
test("a chapter opens once the one before is played through", async (browser) => {
  for (const [reached, opens] of [[9, false], [10, true]]) {
    const { context, page } = await newPhone(browser);
    await context.addInitScript((r) => {
      localStorage.setItem("tare.settings", JSON.stringify({ Map: r, Level: r }));
      localStorage.setItem("tare.progress", JSON.stringify({ "list/reached": r }));
    }, reached);
    await open(page, url);
    await waitPanel(page, "StartPanel");
    await touchTap(page, "StartPanel/btn_Chapters");
    await waitPanel(page, "ChapterPanel");
    const chapter = await driver(page, "inspect ChapterPanel/text_Chapter");
    if (chapter.text !== "CHAPTER 2") await touchTap(page, "ChapterPanel/btn_Next");
    await until("chapter 2 shown", async () => (await driver(page, "inspect ChapterPanel/text_Chapter")).text === "CHAPTER 2");
    const lock = await driver(page, "inspect ChapterPanel/LockCard");
    check(lock.active === !opens, `reached ${reached}: the lock card is ${lock.active ? "up" : "down"}`);
    const first = await driver(page, "inspect btn_Level10");
    check(first.fields.Button.interactable === opens, `reached ${reached}: level 11 can${opens ? "not" : ""} be started`);
    if (opens) {
      await touchTap(page, "btn_Level10");
      await until("level 11 in play", async () => {
        const s = await state(page);
        return s.panel === "MainPanel" && s.level.map === 10;
      });
    }
    await context.close();
  }
});

// ------------------------------------------------------------ playing without dragging

// What the game offers a keyboard and a screen reader now (the page's layer reads the same).
const accessOf = (page) => driver(page, "access");
const pathOf = async (page, name) => (await driver(page, "inspect " + name)).path;

async function untilWon(page) {
  await until("the win view", async () => (await state(page)).views.win, 8000);
}

// The page's own test of the layer: the live region's lines and the buttons'
// names as the accessibility tree has them.
const liveRegion = (page) => page.getByRole("status");
const layerButtons = async (page) => (await page.locator("#items").ariaSnapshot());

// Level 6 carves a coconut, waits for its halves and weighs the shell with a jar.
const kCarvingLevel = () => localStorage.setItem("tare.settings", JSON.stringify({ Map: 5, Level: 5 }));

test("taps alone: the option switched on in the settings, then a level won by taps", async (browser) => {
  const { context, page } = await newPhone(browser, kCarvingLevel);
  await open(page, url);
  await waitPanel(page, "StartPanel");
  await touchTap(page, "StartPanel/btn_Setting");
  await waitPanel(page, "SettingPanel");
  await touchTap(page, "SettingPanel/btn_Access");
  await waitPanel(page, "AccessPanel");
  await touchTap(page, "AccessPanel/btn_TapToMove");
  await until("the switch on", async () => (await accessOf(page)).options.tapToMove, 3000);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("tare.progress") || "{}"));
  check(stored["access/tapToMove"] === 1, "the option is not in the progress store: " + JSON.stringify(stored));
  const settings = await page.evaluate(() => Object.keys(JSON.parse(localStorage.getItem("tare.settings"))));
  check(settings.every((k) => k === "Map" || k === "Level"), "the stored settings gained " + settings);
  await touchTap(page, "AccessPanel/btn_Back");
  await waitPanel(page, "SettingPanel");
  await touchTap(page, "SettingPanel/btn_Back");
  await startPlaying(page);
  for (const move of (await state(page)).level.solution) {
    if (move[2]) await new Promise((r) => setTimeout(r, move[2] * 1000 + 300));
    const prop = await pathOf(page, move[0]);
    await until(move[0] + " to be pickable", async () => (await accessOf(page)).items.some((i) => i.path === prop), 4000);
    await touchTap(page, move[0]);
    await until(move[0] + " in hand after its tap", async () => (await accessOf(page)).holding === prop, 2000);
    await touchTap(page, move[1]);
    await until(move[0] + " carried", async () => (await accessOf(page)).holding === null && !(await state(page)).held, 3000);
  }
  await untilWon(page);
  await context.close();
});

test("the keyboard alone plays a level from the start panel to the win", async (browser) => {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, serviceWorkers: "block" });
  await context.addInitScript(kCarvingLevel);
  const page = await context.newPage();
  page.on("pageerror", (e) => console.log("  page error:", e.message));
  await open(page, url);
  await waitPanel(page, "StartPanel");
  // Tab until the focus is on `path`, then Enter; the ring shows it. Each Tab
  // is seen to land before the next key, as a player sees the ring move.
  const focusOn = async (path) => {
    for (let i = 0; i < 24; ++i) {
      const a = await accessOf(page);
      if (a.ring && a.focus === path) break;
      await page.keyboard.press("Tab");
      await until(`the Tab from ${a.focus} to land`, async () => {
        const b = await accessOf(page);
        return b.ring && b.focus && (b.focus !== a.focus || !a.ring);
      }, 5000);  // a frame of SwiftShader's on a loaded machine can take a while
    }
    const a = await accessOf(page);
    check(a.ring && a.focus === path, `Tab never reached ${path} (focus ${a.focus})`);
  };
  const press = async (path) => {
    await focusOn(path);
    await page.keyboard.press("Enter");
  };
  const play = await pathOf(page, "StartPanel/btn_ClickStart");
  // The page's focus follows the game's, so a screen reader reads what the ring shows.
  await focusOn(play);
  await until("the page's focus on Play", async () =>
    (await page.evaluate(() => document.activeElement.getAttribute("aria-label"))) === "Play", 2000);
  // Enter is the game's key alone: the layer's focused button is not clicked besides.
  await page.evaluate(() => {
    const ccall = Module.ccall;
    window.layerClicks = 0;
    Module.ccall = (fn, ...rest) => (fn === "tare_access_activate" && ++window.layerClicks, ccall(fn, ...rest));
  });
  await press(play);
  await until("the main panel", async () => (await state(page)).panel === "MainPanel", 4000);
  const clicks = await page.evaluate(() => window.layerClicks);
  check(clicks === 0, `Enter on Play also clicked the layer's button ${clicks} times`);
  await until("the tap-to-start overlay", async () =>
    (await accessOf(page)).items.some((i) => i.path.endsWith("MainPanel/btn_ClickStart")), 4000);
  await press(await pathOf(page, "MainPanel/btn_ClickStart"));
  await until("play", async () => (await state(page)).state === "Start", 4000);
  for (const move of (await state(page)).level.solution) {
    if (move[2]) await new Promise((r) => setTimeout(r, move[2] * 1000 + 300));
    const prop = await pathOf(page, move[0]);
    await until(move[0] + " to be pickable", async () => (await accessOf(page)).items.some((i) => i.path === prop), 4000);
    await press(prop);
    await until(move[0] + " in hand", async () => (await accessOf(page)).holding === prop, 2000);
    await press(await pathOf(page, move[1]));
    await until(move[0] + " carried", async () => (await accessOf(page)).holding === null && !(await state(page)).held, 3000);
  }
  await untilWon(page);
  check((await page.evaluate(() => window.layerClicks)) === 0, "a key also clicked the layer's buttons");
  check((await audioState(page)) === "running", "keys alone never started the sound");
  await context.close();
});

test("the screen reader's view: named buttons over the canvas, a level won through them, the outcome announced",
     async (browser) => {
  const { context, page } = await newPhone(browser);
  await open(page, url);
  await waitPanel(page, "StartPanel");
  await until("the start panel's buttons in the tree", async () => /button "Play"/.test(await layerButtons(page)), 3000);
  check(/button "Settings"/.test(await layerButtons(page)), "no settings button: " + (await layerButtons(page)));
  // A screen reader presses a button by activating it (a click with no finger on the canvas).
  const activate = (name) => page.getByRole("button", { name, exact: true }).dispatchEvent("click");
  await activate("Play");
  await until("the level announced", async () => /Level 1\. Target: 100 grams\./.test(await liveRegion(page).textContent()), 4000);
  await until("the tap-to-start overlay", async () => /Start the level/.test(await layerButtons(page)), 3000);
  await activate("Start the level");
  await until("play", async () => (await state(page)).state === "Start", 4000);
  await until("the apple in the tree", async () => /button "Apple, 100 grams"/.test(await layerButtons(page)), 3000);
  await activate("Apple, 100 grams");
  await until("the scale offered", async () => /button "Put on the scale/.test(await layerButtons(page)), 3000);
  await activate("Put on the scale, showing 0 grams");
  await untilWon(page);
  await until("the win announced", async () =>
    /Perfect! 100 grams, right on target\. 3 stars of 3\./.test(await liveRegion(page).textContent()), 5000);
  check(await liveRegion(page).getAttribute("aria-live") === "polite", "the region is not a polite live region");
  // Touches still reach the canvas through the layer.
  await until("the next level button", async () => /button "Next level/i.test(await layerButtons(page)), 3000);
  await touchTap(page, "btn_NextLevel");
  await until("level 2", async () => (await state(page)).level.number === 2, 5000);
  await context.close();
});

test("reduced motion: the system's preference is followed until the player chooses", async (browser) => {
  const context = await browser.newContext({
    viewport: { width: 360, height: 640 }, deviceScaleFactor: DPR, isMobile: true, hasTouch: true,
    serviceWorkers: "block", reducedMotion: "reduce",
  });
  const page = await context.newPage();
  await open(page, url);
  await waitPanel(page, "StartPanel");
  let a = await accessOf(page);
  check(a.options.systemReducedMotion && a.options.reducedMotion, "the system's reduced motion is not followed: " +
        JSON.stringify(a.options));
  await page.emulateMedia({ reducedMotion: "no-preference" });
  await until("the change followed", async () => !(await accessOf(page)).options.reducedMotion, 2000);
  await page.emulateMedia({ reducedMotion: "reduce" });
  await until("the change back followed", async () => (await accessOf(page)).options.reducedMotion, 2000);
  // The player's choice against the system's is kept and wins over it.
  await touchTap(page, "StartPanel/btn_Setting");
  await waitPanel(page, "SettingPanel");
  await touchTap(page, "SettingPanel/btn_Access");
  await waitPanel(page, "AccessPanel");
  await touchTap(page, "AccessPanel/btn_ReducedMotion");
  await until("the switch off", async () => !(await accessOf(page)).options.reducedMotion, 2000);
  await page.reload();
  await firstFrameDrawn(page);
  a = await accessOf(page);
  check(!a.options.reducedMotion && a.options.systemReducedMotion, "the choice was lost: " + JSON.stringify(a.options));
  await context.close();
});

// ------------------------------------------------------------ main

// A level's link: the fair one is played in a mode of its own, touched to
// the win, and kept on the received shelf; the list's Map and Level stay.
// A hostile one (a script where the level should be) is told on a card over
// the menu and never reaches play; one sent to the running page as well.
const kGoodLink = "#LAQSGAxwArAIA6AcEBMgBAOgHBQiWAQDoBw4MKADoByU";
test("a level's link is judged, then played; a hostile one is told and never played", async (browser) => {
  let { context, page } = await newPhone(browser);
  await open(page, url + kGoodLink);
  await until("the link's level in play", async () => {
    const s = await state(page);
    return s.panel === "MainPanel" && s.state === "Start" && s.mode && s.mode.kind === "link";
  });
  let s = await state(page);
  check(s.level.target === 390 && s.level.map === -1, "the link's level is not in play: " + JSON.stringify(s.level));
  for (let i = 0; i < s.level.solution.length; ++i) {
    const now = await state(page);
    const move = s.level.solution[i];
    const prop = now.props.find((p) => p.name === move[0]);
    await touchDrag(page, await pagePoint(page, prop.screen), await screenOf(page, move[1]));
    await new Promise((r) => setTimeout(r, 900));  // the scale counts the drop
  }
  await until("the win view", async () => (await state(page)).views.win);
  s = await state(page);
  check(!("Map" in s.prefs) || s.prefs.Map === 0, "the link moved the list: " + JSON.stringify(s.prefs));
  const kept = JSON.parse(await page.evaluate(() => localStorage.getItem("tare.progress")));
  check(JSON.stringify(kept["levels/received"]) === JSON.stringify([kGoodLink.slice(1)]),
        "the level is not on the received shelf: " + JSON.stringify(kept));
  await context.close();

  ({ context, page } = await newPhone(browser));
  await open(page, url + "#L%3Cscript%3Ealert(1)%3C/script%3E");
  await waitPanel(page, "StartPanel");
  const card = () => driver(page, "inspect UI/LinkNotice/Card/text_Message");
  await until("the card over the menu", async () => (await card()).active);
  check(/DAMAGED/.test((await card()).text), "the card reads " + JSON.stringify((await card()).text));
  s = await state(page);
  check(s.mode === null && s.panel === "StartPanel", "a hostile link reached play: " + JSON.stringify(s.mode));
  // Sent to the running page: an unwinnable level (target 7) is refused too.
  await page.evaluate(() => { location.hash = "#LAQQHHACsAgDoBwQEyAEA6AcFCJYBAOgHDgwoAOgHmQ"; });
  await until("the second card", async () => /CANNOT BE WON/.test((await card()).text));
  await startPlaying(page);
  check((await state(page)).mode === null, "START after a refused link plays a mode");
  await context.close();
});

// The editor by touch: MAKE, three props from the catalogue, the target set
// to a sum of two of them, then PLAY: the level as it stands is played to
// the win in a mode of its own, and NEXT leads back to the editor with the
// list's Map and Level as they were; SHARE hands the page's own address with
// the level's code to the share sheet and keeps the code on the made shelf.
test("the editor makes a level, play-tests it and shares its link by touch", async (browser) => {
  const { context, page } = await newPhone(browser, () => {
    navigator.share = (data) => { window.sharedLink = data.url; return Promise.resolve(); };
  });
  await open(page, url);
  await waitPanel(page, "StartPanel");
  const prefs = (await state(page)).prefs;
  await touchTap(page, "StartPanel/btn_Editor");
  await until("the editor over the play view", async () => {
    const s = await state(page);
    return s.panel === "EditorPanel" && (await driver(page, "inspect EditorPanel/btn_Add")).active;
  });
  for (const b of ["btn_Add", "btn_KindNext", "btn_KindNext", "btn_Add", "btn_KindNext", "btn_Add",
                   "btn_TargetUp", "btn_TargetUp", "btn_TargetUp"]) {
    await touchTap(page, "EditorPanel/" + b);
    await new Promise((r) => setTimeout(r, 150));
  }
  const verdict = await driver(page, "inspect EditorPanel/text_Verdict");
  check(verdict.text === "A FAIR LEVEL", "the verdict reads " + JSON.stringify(verdict.text));
  await touchTap(page, "EditorPanel/btn_Test");
  await until("the play-test in play", async () => {
    const s = await state(page);
    return s.panel === "MainPanel" && s.state === "Start" && s.mode && s.mode.kind === "test";
  });
  const s = await state(page);
  check(s.level.target === 130, "the play-test's target is " + s.level.target);
  for (const move of s.level.solution) {
    const now = await state(page);
    const prop = now.props.find((p) => p.name === move[0]);
    await touchDrag(page, await pagePoint(page, prop.screen), await screenOf(page, move[1]));
    await new Promise((r) => setTimeout(r, 900));  // the scale counts the drop
  }
  await until("the win view", async () => (await state(page)).views.win);
  await touchTap(page, "btn_NextLevel");
  await until("back in the editor", async () => {
    const st = await state(page);
    return st.panel === "EditorPanel" && st.mode === null;
  }, 15000);
  check(JSON.stringify((await state(page)).prefs) === JSON.stringify(prefs), "the play-test moved Map or Level");
  await touchTap(page, "EditorPanel/btn_Share");
  const shared = await until("the share sheet", () => page.evaluate(() => window.sharedLink));
  check(shared.startsWith(url + "#L"), "the shared link is " + shared);
  const kept = JSON.parse(await page.evaluate(() => localStorage.getItem("tare.progress")));
  check(JSON.stringify(kept["levels/made"]) === JSON.stringify([shared.slice(shared.indexOf("#") + 1)]),
        "the made shelf holds " + JSON.stringify(kept["levels/made"]));
  await context.close();
});

// The daily puzzle on a phone: the day's level is made by the background
// worker while the page keeps its frames short, played by touch, kept as
// the day's best (never in Map or Level, the SDK silent), and its result
// shared through the share sheet as its short text.
test("the daily puzzle is made in the background, played, kept and shared", async (browser) => {
  const { context, page } = await newPhone(browser, () => {
    localStorage.setItem("tare.settings", JSON.stringify({ Map: 1, Level: 1 }));
    localStorage.setItem("tare.progress", JSON.stringify({ Taught_scale: 1 }));
    window.shared = [];
    navigator.share = (data) => { window.shared.push(data.text); return Promise.resolve(); };
    window.longTasks = [];
    new PerformanceObserver((list) => list.getEntries().forEach((e) => window.longTasks.push(e.duration)))
      .observe({ entryTypes: ["longtask"] });
  }, "block", { width: 390, height: 844 });
  await open(page, url);
  await waitPanel(page, "StartPanel");
  await page.evaluate(() => { window.longTasks = []; });
  await touchTap(page, "StartPanel/btn_Daily");
  await waitPanel(page, "DailyPanel");
  await until("the day's level made", async () =>
    (await driver(page, "inspect DailyPanel/btn_Play")).active &&
    (await driver(page, "inspect DailyPanel/text_Note")).text.startsWith("A NEW PUZZLE"), 60000);
  const longest = Math.max(0, ...(await page.evaluate(() => window.longTasks)));
  figures.dailyLongestTaskMs = Math.round(longest);
  check(longest < 250, "making the day's level held the page for " + longest + " ms");

  await touchTap(page, "DailyPanel/btn_Play");
  let s = await until("the daily in play", async () => {
    const st = await state(page);
    return st.panel === "MainPanel" && st.state === "Start" && st.mode && st.mode.kind === "daily" && st;
  });
  const sdk = s.analytics.length;
  const today = s.mode.date;
  const d = new Date();
  const local = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  check(today === local, `the daily's day ${today} is not the local date ${local}`);
  for (const move of s.level.solution) {
    if (move.length > 2) await new Promise((r) => setTimeout(r, move[2] * 1000 + 200));
    const st = await state(page);
    const prop = st.props.find((p) => p.name === move[0] || p.path.endsWith(move[0]));
    check(prop, "no prop " + move[0]);
    await touchDrag(page, await pagePoint(page, prop.screen), await screenOf(page, move[1]));
  }
  await until("the win view", async () => (await state(page)).views.win, 20000);
  await touchTap(page, "btn_NextLevel");
  await waitPanel(page, "DailyPanel");
  s = await state(page);
  const best = s.progress["daily/day/" + today];
  check(best && best.stars === 3, "the day's best " + JSON.stringify(s.progress));
  check(s.progress["daily/streak"] === 1, "the streak " + s.progress["daily/streak"]);
  check(s.prefs.Map === 1 && s.prefs.Level === 1, "the daily moved the list: " + JSON.stringify(s.prefs));
  check(s.analytics.length === sdk, "the SDK heard of the daily puzzle");

  await touchTap(page, "DailyPanel/btn_Share");
  await until("shared", async () => (await page.evaluate(() => window.shared.length)) === 1);
  const text = (await page.evaluate(() => window.shared))[0];
  const moves = best.moves;
  check(text === `Tare daily ${today} ★★★ ${moves} ${moves === 1 ? "move" : "moves"}`, "shared " + JSON.stringify(text));
  await until("the button says so", async () => (await driver(page, "inspect DailyPanel/btn_Share/Label")).text === "SHARED!");
  await context.close();
});

async function main() {
  if (!fs.existsSync(path.join(root, "tare.wasm"))) {
    console.error(`no web build in ${root}: run make web`);
    process.exit(2);
  }
  const server = await startServer();
  url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.TARE_CHROMIUM || "/usr/bin/chromium",
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  let passed = 0, failed = 0;
  // `node tests/web/run.mjs WORDS` runs only the tests whose names contain WORDS.
  const only = process.argv.slice(2).join(" ");
  for (const t of tests.filter((x) => x.name.includes(only))) {
    const t0 = Date.now();
    try {
      await t.fn(browser);
      ++passed;
      console.log(`ok   ${t.name} (${Date.now() - t0} ms)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${t.name}: ${e.message}`);
    }
  }
  await browser.close();
  server.close();
  // The background maker's files come only when a mode first orders a level:
  // no part of the first download.
  const first = [...served].filter(([f]) => !f.startsWith("/maker"));
  const maker = [...served].filter(([f]) => f.startsWith("/maker"));
  const gzip = first.reduce((a, [, b]) => a + b, 0);
  const files = first.map(([f]) => f).join(", ");
  console.log(`download: ${(gzip / 1024).toFixed(1)} KB gzip (${files}); goal <= 600 KB`);
  if (maker.length)
    console.log(`background maker: ${(maker.reduce((a, [, b]) => a + b, 0) / 1024).toFixed(1)} KB gzip, ` +
                `fetched at the first order (${maker.map(([f]) => f).join(", ")})`);
  if (figures.dailyLongestTaskMs !== undefined)
    console.log(`daily level made: longest task on the page ${figures.dailyLongestTaskMs} ms; goal < 250 ms`);
  if (figures.firstFrameMs !== undefined)
    console.log(`first frame: ${figures.firstFrameMs.toFixed(0)} ms after navigation; goal <= 1000 ms`);
  if (figures.idleDraws !== undefined)
    console.log(`still play view: ${figures.idleDraws.toFixed(1)} pictures drawn per second; goal 0`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
