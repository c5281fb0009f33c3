#!/usr/bin/env python3
"""The Debian package, installed and played.

  package_test.py --build BUILD      makes the package from BUILD with CPack (in a
                                     temporary folder), unpacks it into a scratch
                                     root and checks it there (CTest runs this)
  package_test.py --fresh DIR --deb FILE
                                     installs FILE with apt on a fresh Debian 12
                                     made by debootstrap in DIR (kept for the next
                                     run), checks it there and starts its menu entry
                                     under Xvfb (`make package-fresh`)

Either way: the files a desktop looks for are in place and valid, the game
checks the content it plays with no folder given, from a folder with no
content in it, and wins the first level through the driver. The scratch root
also checks that the package depends on every library the binary loads and
on the font it draws with, and that lintian finds no error.
"""
import argparse
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

APP_FILES = [
    "usr/games/tare",
    "usr/share/tare/scene.json",
    "usr/share/doc/tare/copyright",
    "usr/share/doc/tare/changelog.gz",
    "usr/share/man/man6/tare.6.gz",
]
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def check_files(root):
    """The binary, the content, the licence and the desktop's files; returns
    the desktop entry's path (relative to root)."""
    for f in APP_FILES:
        if not os.path.isfile(os.path.join(root, f)):
            fail(f"the package has no {f}")
    entries = glob.glob(os.path.join(root, "usr/share/applications/*.desktop"))
    if len(entries) != 1:
        fail(f"the package should hold one desktop entry, not {len(entries)}")
        return None
    app_id = os.path.basename(entries[0])[: -len(".desktop")]
    for size in ICON_SIZES:
        icon = f"usr/share/icons/hicolor/{size}x{size}/apps/{app_id}.png"
        if not os.path.isfile(os.path.join(root, icon)):
            fail(f"the package has no {icon}")
    if not os.path.isfile(os.path.join(root, f"usr/share/icons/hicolor/scalable/apps/{app_id}.svg")):
        fail("the package has no scalable icon")
    metainfo = os.path.join(root, f"usr/share/metainfo/{app_id}.metainfo.xml")
    if not os.path.isfile(metainfo):
        fail(f"the package has no metainfo named after its desktop entry ({app_id})")
    else:
        r = run(["appstreamcli", "validate", "--no-net", metainfo])
        if r.returncode != 0:
            fail("appstreamcli validate refuses the metainfo:\n" + r.stdout + r.stderr)
    r = run(["desktop-file-validate", entries[0]])
    if r.returncode != 0 or r.stdout.strip():
        fail("desktop-file-validate refuses the desktop entry:\n" + r.stdout + r.stderr)
    with open(entries[0]) as f:
        execs = [l.split("=", 1)[1].strip() for l in f if l.startswith("Exec=")]
    if execs != ["/usr/games/tare"]:
        fail(f"the desktop entry should start /usr/games/tare, not {execs}")
    return entries[0]


def depends_of(deb):
    """The package names the Depends field lists (alternatives included)."""
    field = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    names = set()
    for clause in field.split(","):
        for alternative in clause.split("|"):
            if alternative.strip():
                names.add(alternative.split()[0].split(":")[0])
    return names


def owner_of(path):
    r = run(["dpkg-query", "-S", os.path.realpath(path)])
    if r.returncode != 0:
        r = run(["dpkg-query", "-S", path])
    return r.stdout.split(":")[0].strip() if r.returncode == 0 else None


def check_depends(root, deb):
    """Every library the binary loads and the UI font belong to a package the
    game depends on, so apt brings them to a system that lacks them."""
    depends = depends_of(deb)
    ldd = run(["ldd", os.path.join(root, "usr/games/tare")]).stdout
    libraries = [l.split("=>")[1].split("(")[0].strip() for l in ldd.splitlines() if "=>" in l]
    if not libraries:
        fail("ldd lists no library of the binary:\n" + ldd)
    for needed in [l for l in ldd.splitlines() if "=>" in l and "not found" in l]:
        fail("the binary needs a library this system lacks: " + needed.strip())
    # The direct needs: their packages' own dependencies bring the rest.
    readelf = run(["readelf", "-d", os.path.join(root, "usr/games/tare")]).stdout
    direct = [l.split("[")[1].rstrip("]") for l in readelf.splitlines() if "(NEEDED)" in l]
    for soname in direct:
        path = next((p for p in libraries if os.path.basename(p) == soname), None)
        package = owner_of(path) if path else None
        if package is None:
            fail(f"no package owns {soname} ({path})")
        elif package not in depends:
            fail(f"the binary loads {soname} from {package}, which the package does not depend on ({sorted(depends)})")
    if owner_of(FONT) not in depends:
        fail(f"the package does not depend on the font's package ({owner_of(FONT)} owns {FONT})")


class Game:
    """The headless game under the driver: one line in, one JSON line out."""

    def __init__(self, cmd, cwd):
        self.p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  text=True, cwd=cwd)

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = self.p.stdout.readline()
        if not answer:
            raise RuntimeError(f"the game ended at '{line}': {self.p.stderr.read()}")
        return json.loads(answer)

    def close(self):
        try:
            self.send("quit")
        except (RuntimeError, BrokenPipeError):
            pass
        self.p.wait(timeout=30)


def check_plays(binary, prefix, cwd, data, screenshot=None):
    """`--check` with no folder checks the installed content; the first level
    is won by its recorded solution."""
    r = run(prefix + [binary, "--check"], cwd=cwd, env=clean_env())
    if r.returncode != 0 or "share/tare" not in r.stdout:
        fail(f"tare --check from {cwd} did not check the installed content:\n{r.stdout}{r.stderr}")
    gl = [] if screenshot else ["--no-gl"]
    game = Game(prefix + [binary, "--headless", "--driver", "--map", "0", "--data-dir", data] + gl, cwd)
    try:
        for line in ("wait 3.1", "tap StartPanel/btn_ClickStart", "wait 1.1"):
            if not game.send(line).get("ok"):
                fail(f"the driver refused '{line}'")
        state = game.send("state")
        for move in state["level"]["solution"]:
            if len(move) > 2:
                game.send(f"wait {move[2]}")
            answer = game.send(f"drag {move[0]} {move[1]}")
            if not answer.get("ok"):
                fail(f"the driver refused the move {move}: {answer}")
        game.send("wait 4")
        state = game.send("state")
        if not state["views"]["win"]:
            fail("the first level was not won by its solution: " + json.dumps(state["scale"]))
        if screenshot:
            answer = game.send(f"screenshot {screenshot}")
            if not answer.get("ok"):
                fail(f"the installed game cannot draw a picture: {answer}")
    except (RuntimeError, KeyError, ValueError) as e:
        fail(f"the installed game failed under the driver: {e}")
    finally:
        game.close()


def clean_env():
    env = dict(os.environ)
    for key in ("TARE_CONTENT", "TARE_SOURCE_DIR"):
        env.pop(key, None)
    return env


def scratch(build):
    work = tempfile.mkdtemp(prefix="tare-package-")
    try:
        r = run(["cpack", "-G", "DEB", "-B", work, "--config", os.path.join(build, "CPackConfig.cmake")])
        debs = glob.glob(os.path.join(work, "*.deb"))
        if r.returncode != 0 or len(debs) != 1:
            fail("cpack made no package:\n" + r.stdout + r.stderr)
            return
        deb, root = debs[0], os.path.join(work, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        check_files(root)
        check_depends(root, deb)
        elsewhere = os.path.join(work, "elsewhere")
        os.makedirs(elsewhere)
        check_plays(os.path.join(root, "usr/games/tare"), [], elsewhere, os.path.join(work, "data"))
        lint = run(["lintian", "--fail-on", "error", deb])
        if lint.returncode != 0:
            fail("lintian finds errors in the package:\n" + lint.stdout + lint.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def fresh(folder, deb):
    """A minimal Debian 12 (made once), the package installed into it with apt
    as a user would, then checked and played inside it."""
    root = os.path.abspath(os.path.join(folder, "root"))
    if not os.path.isfile(os.path.join(root, "etc/debian_version")):
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["debootstrap", "--variant=minbase", "bookworm", root], check=True)
        shutil.copy("/etc/resolv.conf", os.path.join(root, "etc/resolv.conf"))
    mounts = [("proc", os.path.join(root, "proc")), ("/dev", os.path.join(root, "dev"))]
    subprocess.run(["mount", "-t", "proc", "proc", mounts[0][1]], check=True)
    subprocess.run(["mount", "--bind", "/dev", mounts[1][1]], check=True)
    try:
        shutil.copy(deb, os.path.join(root, "tmp/tare.deb"))
        chroot = ["chroot", root]
        env = dict(clean_env(), DEBIAN_FRONTEND="noninteractive")
        subprocess.run(chroot + ["apt-get", "update", "-qq"], check=True, env=env)
        # Removed first, so each run installs it anew with what it brings.
        subprocess.run(chroot + ["apt-get", "purge", "-y", "-qq", "tare"], env=env, capture_output=True)
        r = subprocess.run(chroot + ["apt-get", "install", "-y", "-qq", "/tmp/tare.deb"], env=env)
        if r.returncode != 0:
            fail("apt cannot install the package on a fresh Debian 12")
            return
        entry = check_files(root)
        check_plays("/usr/games/tare", chroot, "/", "/tmp/tare-data", screenshot="/tmp/tare-win.png")
        if entry:
            check_menu_entry(root, entry)
        shot = os.path.join(root, "tmp/tare-win.png")
        if os.path.isfile(shot):
            shutil.copy(shot, os.path.join(folder, "win.png"))
            print(f"the installed game's picture of the won level: {folder}/win.png")
    finally:
        for _, path in reversed(mounts):
            subprocess.run(["umount", "-l", path])


def check_menu_entry(root, entry):
    """The menu entry's command opens the game's window (under a virtual
    display), known to the desktop by the entry's id, and keeps it open."""
    app_id = os.path.basename(entry)[: -len(".desktop")]
    with open(entry) as f:
        command = next(l.split("=", 1)[1].strip() for l in f if l.startswith("Exec="))
    sockets = os.path.join(root, "tmp/.X11-unix")
    os.makedirs(sockets, exist_ok=True)
    display = subprocess.Popen(["Xvfb", ":77", "-screen", "0", "720x1280x24", "-nolisten", "tcp"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(40):
        if os.path.exists("/tmp/.X11-unix/X77"):
            break
        time.sleep(0.25)
    subprocess.run(["mount", "--bind", "/tmp/.X11-unix", sockets], check=True)
    game = None
    try:
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "DISPLAY": ":77", "HOME": "/tmp/tare-home", "ALSOFT_DRIVERS": "null"}
        game = subprocess.Popen(["chroot", root, "sh", "-c", f"mkdir -p $HOME && exec {command}"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        found = False
        for _ in range(40):
            if game.poll() is not None:
                break
            r = run(["xdotool", "search", "--class", app_id], env=dict(os.environ, DISPLAY=":77"))
            if r.returncode == 0 and r.stdout.strip():
                found = True
                break
            time.sleep(0.25)
        if not found:
            fail(f"the menu entry's '{command}' opened no window of class {app_id}")
        time.sleep(2)
        if game.poll() is not None:
            fail(f"the game started from the menu entry ended: {game.stdout.read()}")
    finally:
        if game and game.poll() is None:
            game.terminate()
            game.wait(timeout=10)
        subprocess.run(["umount", "-l", sockets])
        display.terminate()
        display.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build")
    parser.add_argument("--fresh")
    parser.add_argument("--deb")
    args = parser.parse_args()
    if args.build:
        scratch(args.build)
    elif args.fresh and args.deb:
        fresh(args.fresh, args.deb)
    else:
        parser.error("give --build BUILD, or --fresh DIR and --deb FILE")
    if failures:
        print(f"{len(failures)} problem(s) with the package", file=sys.stderr)
        return 1
    print("the package installs, checks its content and plays")
    return 0


if __name__ == "__main__":
    sys.exit(main())
