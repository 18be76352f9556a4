#!/usr/bin/env python3
"""Every command of the command line over a drive made by another program
(tools/forge_drive.py): stored names that climb out of their folder, name
devices or hide their extension, links out of the drive, a FIFO named like a
container. Each case runs on a fresh drive in a box of its own:

    box/drive     the forged drive
    box/outside   files the drive aims at (links, "..\\x")
    box/out       where decrypt --to writes
    box/tmp       the program's temporary folder

Nothing in the box but drive/, out/, tmp/ and mnt/ may change, every hostile
container stays byte for byte and is named in a message, the sound ones
decrypt, and each command ends with the exit code it should.

    hostile_drive.py VAULTKEEP FORGE            native
    hostile_drive.py --wine WINE_RUN [--window-tests EXE] VAULTKEEP.EXE FORGE

With --window-tests, the in-process tests of the window's commands run too,
on a copy of the same forged drive (VAULTKEEP_FORGED_BOX names it).
"""

import hashlib
import json
import re
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PASSWORD = "hostile-password"
ANSWER = "hostile answer"
NEW_PASSWORD = "changed-password"
RUN_TIMEOUT = 120


class Campaign:
    def __init__(self, vaultkeep, forge, wine_run=None):
        self.vaultkeep = vaultkeep
        self.forge_script = forge
        self.wine_run = wine_run
        self.failures = []
        self.cases = 0
        self.touched = set()
        self.refused = set()
        self.templates = {}
        sys.path.insert(0, os.path.dirname(os.path.abspath(forge)))
        import forge_drive
        self.forge_module = forge_drive

    # ------------------------------------------------------------ the box

    def new_box(self, serial_link_to_zero=False):
        """A fresh copy of the forged box (forged once per kind: the pure
        Python ciphers are slow)."""
        template = self.templates.get(serial_link_to_zero)
        if template is None:
            template = tempfile.mkdtemp(prefix="vk-hostile-template-")
            command = [sys.executable, self.forge_script, os.path.join(template, "drive"), "--password", PASSWORD,
                       "--answer", ANSWER]
            if not self.wine_run:
                command.append("--unix-traps")
            if serial_link_to_zero:
                command.append("--serial-link-to-zero")
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            with open(os.path.join(template, "outside", "decoy.txt"), "wb") as f:
                f.write(b"another file outside the drive\n")
            self.templates[serial_link_to_zero] = template
        box = tempfile.mkdtemp(prefix="vk-hostile-")
        # cp keeps links as links and FIFOs as FIFOs, with their times.
        subprocess.run(["cp", "-a", template + "/.", box], check=True)
        os.makedirs(os.path.join(box, "tmp"))
        with open(os.path.join(box, "forged.json"), encoding="utf-8") as f:
            manifest = json.load(f)
        manifest["drive"] = os.path.join(box, "drive")
        manifest["outside"] = os.path.join(box, "outside")
        return box, manifest

    def remove_templates(self):
        for template in self.templates.values():
            shutil.rmtree(template, ignore_errors=True)

    @staticmethod
    def snapshot(box):
        """Everything in the box outside the drive and the folders the
        program may write: kind, size, time and content, links unfollowed."""
        seen = {}
        for top, folders, files in os.walk(box, followlinks=False):
            relative = os.path.relpath(top, box)
            if relative == ".":
                folders[:] = [f for f in folders if f not in ("drive", "out", "tmp", "mnt")]
            for name in folders + files:
                path = os.path.join(top, name)
                st = os.lstat(path)
                entry = (st.st_mode, st.st_size, st.st_mtime_ns)
                if os.path.islink(path):
                    entry += (os.readlink(path),)
                elif os.path.isfile(path):
                    with open(path, "rb") as f:
                        entry += (hashlib.sha256(f.read()).hexdigest(),)
                seen[os.path.relpath(path, box)] = entry
        return seen

    @staticmethod
    def drive_files(manifest):
        files = {}
        for c in manifest["containers"]:
            path = os.path.join(os.fsencode(manifest["drive"]), os.fsencode(c["folder"]),
                                c["disk_name"].encode("utf-8", "surrogateescape"))
            with open(path, "rb") as f:
                files[path] = f.read()
        return files

    # ------------------------------------------------------------ running

    def native_path(self, path):
        if not self.wine_run:
            return path
        return "Z:" + path.replace("/", "\\")

    def run(self, box, manifest, arguments, lines, figures=True):
        command = [self.wine_run, self.vaultkeep] if self.wine_run else [self.vaultkeep]
        command += ["--password-stdin", "--drive", self.native_path(manifest["drive"])]
        if figures:
            command += ["--volume-serial", manifest["serial"][:4] + "-" + manifest["serial"][4:],
                        "--sectors-per-cluster", str(manifest["sectors_per_cluster"]),
                        "--clusters", str(manifest["clusters"])]
        command += arguments
        env = dict(os.environ, TMP=self.native_path(os.path.join(box, "tmp")),
                   TEMP=self.native_path(os.path.join(box, "tmp")))
        # Wine keeps its server's socket under TMPDIR: another one for each
        # run would start a new server each time, seconds per command.
        if not self.wine_run:
            env["TMPDIR"] = os.path.join(box, "tmp")
        try:
            done = subprocess.run(command, input="".join(line + "\n" for line in lines).encode(),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=manifest["drive"], env=env,
                                  timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            return 124, "(no end after %d s)" % RUN_TIMEOUT
        return done.returncode, (done.stdout + done.stderr).decode("utf-8", "replace")

    # ------------------------------------------------------------ checks

    def fail(self, case, text):
        self.failures.append("%s: %s" % (case, text))

    def check_outside(self, case, before, after):
        for path in sorted(set(before) | set(after)):
            if before.get(path) != after.get(path):
                self.touched.add(path)
                self.fail(case, "outside the drive, %s was %s" % (
                    path, "made" if path not in before else "removed" if path not in after else "changed"))

    def check_hostile_kept(self, case, manifest, files_before, output, named, only=None):
        for c in manifest["containers"]:
            if not c["refused"]:
                continue
            path = os.path.join(os.fsencode(manifest["drive"]), os.fsencode(c["folder"]), os.fsencode(c["disk_name"]))
            if not os.path.exists(path) or open(path, "rb").read() != files_before[path]:
                self.fail(case, "the container %s (stored name %r, %s) was changed" % (
                    c["disk_name"], c["stored"], c["why"]))
            if named and (only is None or c["disk_name"] == only):
                # Messages show control characters of a name as "?".
                shown = re.sub("[\x00-\x1f\x7f-\x9f\u200e\u200f\u202a-\u202e\u2066-\u2069]", "?", c["disk_name"])
                if shown in output:
                    self.refused.add(c["disk_name"])
                else:
                    self.fail(case, "no message names %s (stored name %r, %s)" % (c["disk_name"], c["stored"],
                                                                                 c["why"]))

    def check_plain(self, case, path, expected):
        try:
            with open(path, "rb") as f:
                got = f.read()
        except OSError:
            self.fail(case, "%s was not made" % path)
            return
        if got != expected.encode("latin-1"):
            self.fail(case, "%s holds other bytes" % path)

    def check_no_control(self, case, output):
        output = output.replace("\r\n", "\n")  # the Windows console's line ends
        bad = sorted({ch for ch in output if (ord(ch) < 0x20 and ch not in "\n\t") or 0x202A <= ord(ch) <= 0x202E or
                      0x2066 <= ord(ch) <= 0x2069})
        if bad:
            self.fail(case, "the terminal got control characters %r" % bad)

    def is_container(self, path, manifest):
        with open(path, "rb") as f:
            head = f.read(20)
        return len(head) == 20 and head[:4] == b"\x10\x10\x10\x10" and head[16:20] == bytes.fromhex(
            manifest["key_id"])[::-1]

    # ------------------------------------------------------------ the cases

    def case(self, name, arguments, lines, expected_code, after=None, named=False, figures=True,
             serial_link_to_zero=False, only=None):
        self.cases += 1
        box, manifest = self.new_box(serial_link_to_zero)
        try:
            before = self.snapshot(box)
            files_before = self.drive_files(manifest)
            args = [a.format(drive=self.native_path(manifest["drive"]),
                             out=self.native_path(os.path.join(box, "out"))) for a in arguments]
            code, output = self.run(box, manifest, args, lines, figures)
            label = "vaultkeep " + " ".join(arguments)
            if code != expected_code:
                self.fail(label, "exit code %d, not %d; it said:\n%s" % (code, expected_code, output))
            self.check_no_control(label, output)
            self.check_outside(label, before, self.snapshot(box))
            self.check_hostile_kept(label, manifest, files_before, output, named, only)
            if after:
                after(label, box, manifest, output)
        finally:
            shutil.rmtree(box, ignore_errors=True)

    def sound_in(self, folder_key):
        def check(label, box, manifest, output):
            base = manifest["drive"] if folder_key == "drive" else os.path.join(box, "out")
            self.check_plain(label, os.path.join(base, manifest["sound"]["name"]), manifest["sound"]["bytes"])
            self.check_plain(label, os.path.join(base, "docs", manifest["nested"]["name"]), manifest["nested"]["bytes"])
        return check

    def sound_only(self, label, box, manifest, output):
        self.check_plain(label, os.path.join(manifest["drive"], manifest["sound"]["name"]), manifest["sound"]["bytes"])
        if os.path.exists(os.path.join(manifest["drive"], manifest["sound"]["disk_name"])):
            self.fail(label, "the sound container is still there beside its plain file")

    def encrypted(self, names):
        def check(label, box, manifest, output):
            for name in names:
                path = os.path.join(manifest["drive"], name)
                if os.path.exists(path):
                    self.fail(label, "%s is still plain" % name)
            containers = [n for n in os.listdir(os.path.join(manifest["drive"], "docs"))
                          if n.endswith(".vxx") and self.is_container(os.path.join(manifest["drive"], "docs", n),
                                                                      manifest)]
            if len(containers) < 2:
                self.fail(label, "docs holds %d containers" % len(containers))
        return check

    def opens_with(self, password):
        def check(label, box, manifest, output):
            fm = self.forge_module
            key = fm.config_key(int(manifest["serial"], 16), manifest["sectors_per_cluster"], manifest["clusters"])
            with open(os.path.join(manifest["drive"], "Vaultkeep.dat"), "rb") as f:
                data = f.read()
            if fm.open_config(data, key, password) is None:
                self.fail(label, "the saved configuration does not open with the new password")
            if fm.open_config(data, key, PASSWORD) is not None:
                self.fail(label, "the old password still opens the configuration")
            victim = os.path.join(manifest["outside"], "victim.txt")
            if open(victim, "rb").read() != fm.VICTIM_BYTES:
                self.fail(label, "the file the link Vaultkeep.new points to was written")
        return check

    def reports_unreachable(self, then=None):
        """The entry named in overlong UTF-8 is said to be left (POSIX only)."""
        def check(label, box, manifest, output):
            if manifest["unix_traps"] and not re.search(r"victim: its name is not UTF-8", output):
                self.fail(label, "nothing says the entry named in overlong UTF-8 was left:\n" + output)
            if then:
                then(label, box, manifest, output)
        return check

    def says(self, text):
        def check(label, box, manifest, output):
            if text not in output:
                self.fail(label, "nothing says %r:\n%s" % (text, output))
        return check

    def run_all(self):
        pw = [PASSWORD]
        if self.wine_run:
            # Wine's first program in a new server can take minutes to start its
            # services while other tests start theirs: that wait is no case's.
            subprocess.run([self.wine_run, self.vaultkeep, "--version"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=600, check=False)
        self.case("status", ["status"], [], 0,
                  after=lambda l, b, m, o: "Opens here:     yes" in o or self.fail(l, "the forged vault does not open:\n" + o))
        self.case("ls", ["ls"], pw, 0)
        self.case("ls -l", ["ls", "-l"], pw, 0)
        self.case("verify", ["verify"], pw, 1, named=True, after=self.reports_unreachable())
        self.case("encrypt drive", ["encrypt", "{drive}"], pw, 1 if not self.wine_run else 0,
                  after=self.reports_unreachable(self.encrypted(["plain.txt", "docs/notes.txt"])))
        self.case("encrypt folder", ["encrypt", os.path.join("{drive}", "docs")], pw, 0,
                  after=self.encrypted(["docs/notes.txt"]))
        self.case("decrypt in place", ["decrypt", "{drive}"], pw, 1, named=True,
                  after=self.reports_unreachable(self.sound_in("drive")))
        self.case("decrypt --to", ["decrypt", "{drive}", "--to", "{out}"], pw, 1, named=True,
                  after=self.reports_unreachable(self.sound_in("out")))
        self.case("decrypt --to --yes", ["--yes", "decrypt", "{drive}", "--to", "{out}"], pw, 1, named=True,
                  after=self.reports_unreachable(self.sound_in("out")))
        self.case("decrypt sound by stored name", ["decrypt", "SOUND.TXT"], pw, 0, after=self.sound_only)
        self.case("passwd", ["passwd"], [PASSWORD, NEW_PASSWORD, NEW_PASSWORD], 0,
                  after=self.opens_with(NEW_PASSWORD))
        self.case("passwd --recovery", ["passwd", "--recovery"], [ANSWER, NEW_PASSWORD, NEW_PASSWORD], 0,
                  after=self.opens_with(NEW_PASSWORD))
        # One container at a time, named by its disk name.
        box, manifest = self.new_box()
        hostile = [c for c in manifest["containers"] if c["refused"]]
        shutil.rmtree(box, ignore_errors=True)
        for c in hostile:
            for extra in ([], ["--to", "{out}"]):
                self.case("decrypt " + c["disk_name"], ["decrypt", os.path.join("{drive}", c["folder"],
                                                                                c["disk_name"])] + extra,
                          pw, 1, named=True, only=c["disk_name"])
        if not self.wine_run:
            # Paths through the drive's links lead out of it.
            for arguments in (["encrypt", "{drive}/docs-link"], ["encrypt", "{drive}/docs-link/victim.txt"],
                              ["decrypt", "{drive}/docs-link"], ["decrypt", "{drive}/docs-link", "--to", "{out}"],
                              ["encrypt", "{drive}/link.vxx"], ["ls", "{drive}/docs-link"]):
                self.case(" ".join(arguments), arguments, pw, 2, after=self.says("lies behind the link"))
            self.case("serial file linked to /dev/zero", ["status"], [], 0, serial_link_to_zero=True,
                      after=lambda l, b, m, o: "Opens here:     yes" in o or self.fail(l, o))
            self.mount_case()

    def mount_case(self):
        if not os.access("/dev/fuse", os.R_OK | os.W_OK) or not shutil.which("fusermount3"):
            print("hostile_drive: no /dev/fuse or fusermount3 here; the mount is not tried")
            return
        self.cases += 1
        label = "vaultkeep mount"
        box, manifest = self.new_box()
        mnt = os.path.join(box, "mnt")
        os.makedirs(mnt)
        process = None
        try:
            before = self.snapshot(box)
            files_before = self.drive_files(manifest)
            command = [self.vaultkeep, "--password-stdin", "--drive", manifest["drive"], "mount", mnt]
            process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT, env=dict(os.environ, TMPDIR=os.path.join(box, "tmp")))
            process.stdin.write((PASSWORD + "\n").encode())
            process.stdin.close()
            for _ in range(200):
                if os.path.ismount(mnt) or process.poll() is not None:
                    break
                time.sleep(0.05)
            if not os.path.ismount(mnt):
                self.fail(label, "the drive was not mounted: " + process.stdout.read().decode("utf-8", "replace"))
                return
            shown = set(os.listdir(mnt))
            with open(os.path.join(mnt, manifest["sound"]["name"]), "rb") as f:
                if f.read() != manifest["sound"]["bytes"].encode():
                    self.fail(label, "the sound container reads otherwise through the mount")
            for c in manifest["containers"]:
                if c["refused"] and c["stored"] in shown:
                    self.fail(label, "the mount shows the stored name %r" % c["stored"])
            for trap in ("docs-link", "link.vxx", "trap.vxx"):
                if trap in shown:
                    self.fail(label, "the mount shows %s" % trap)
            subprocess.run(["fusermount3", "-u", mnt], check=False)
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.fail(label, "the mount did not end when unmounted")
            output = process.stdout.read().decode("utf-8", "replace")
            self.check_no_control(label, output)
            self.check_outside(label, before, self.snapshot(box))
            self.check_hostile_kept(label, manifest, files_before, output, named=False)
        finally:
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                process.wait(timeout=30)
            if os.path.ismount(mnt):
                subprocess.run(["fusermount3", "-u", "-z", mnt], check=False)
            shutil.rmtree(box, ignore_errors=True)


def run_window_tests(campaign, exe):
    """The window's commands, in-process, over the forged drive."""
    box, manifest = campaign.new_box()
    try:
        env = dict(os.environ, VAULTKEEP_FORGED_BOX=campaign.native_path(box))
        try:
            done = subprocess.run([campaign.wine_run, exe], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                                  timeout=600)
            output, code = done.stdout.decode("utf-8", "replace"), done.returncode
        except subprocess.TimeoutExpired:
            output, code = "(no end after 600 s)", 124
        ran = [line for line in output.splitlines() if line.startswith("[       OK ]") or line.startswith("[  FAILED  ]")]
        campaign.cases += len([line for line in ran if line.startswith("[       OK ]")])
        if code != 0 or "[  SKIPPED ]" in output or not ran:
            campaign.fail("the window's commands", "the in-process tests ended with %d:\n%s" % (code, output))
        else:
            for c in manifest["containers"]:
                if c["refused"] and c["folder"] == "":
                    campaign.refused.add(c["disk_name"])
    finally:
        shutil.rmtree(box, ignore_errors=True)


def main(argv):
    wine_run = None
    window_tests = None
    if argv[:1] == ["--wine"]:
        wine_run, argv = argv[1], argv[2:]
    if argv[:1] == ["--window-tests"]:
        window_tests, argv = os.path.abspath(argv[1]), argv[2:]
    # The window's part alone: it needs the desktop, which the command line's
    # part does not, so the two can run side by side.
    window_only = argv[:1] == ["--window-only"]
    if window_only:
        argv = argv[1:]
    if len(argv) != 2:
        print(__doc__)
        return 2
    campaign = Campaign(os.path.abspath(argv[0]), os.path.abspath(argv[1]), wine_run)
    try:
        if window_tests:
            run_window_tests(campaign, window_tests)
        if not window_only:
            campaign.run_all()
    finally:
        campaign.remove_templates()
    print("hostile_drive: %d cases, %d files outside the drive touched, %d hostile containers refused by name" % (
        campaign.cases, len(campaign.touched), len(campaign.refused)))
    for failure in campaign.failures:
        print("FAILED " + failure)
    return 1 if campaign.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
