"""The shared e2e runner fails a run whose programs report a sanitizer fault, however the
program ended and however the script judged it, and passes a clean one; its teardown removes
the run's folder and stops what the run started. The X server's held keys are read as xdotool
holds and lets go of them."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

REPORTS = [
    "==12==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010",
    "==12==ERROR: LeakSanitizer: detected memory leaks",
    "engine/core/variables.cpp:40:12: runtime error: signed integer overflow",
]


def started_program(text):
    def body(runner):
        proc = runner.start("program", [sys.executable, "-c", "import sys; print(sys.argv[1])", text])
        proc.wait(timeout=30)
        return 0
    return body


def finished_program(text):
    def body(runner):
        runner.run_program("program", [sys.executable, "-c", "import sys; sys.stderr.write(sys.argv[1])", text])
        return 0
    return body


def main():
    failures = 0

    def expect(what, got, want):
        nonlocal failures
        good = got == want
        failures += not good
        print("%s %s: status %s, want %s" % ("PASS" if good else "FAIL", what, got, want), flush=True)

    for report in REPORTS:
        expect("started program reports %r" % report[:40], xsession.run_script(started_program(report)), 1)
        expect("finished program reports %r" % report[:40], xsession.run_script(finished_program(report)), 1)
    expect("clean program", xsession.run_script(started_program("all well")), 0)
    expect("skipped run", xsession.run_script(lambda runner: 77), 77)

    seen = {}

    def leaves_things(runner):
        seen["root"] = runner.root
        seen["proc"] = runner.start("sleeper", ["sleep", "600"])
        seen["xvfb"] = runner.start_xvfb((64, 48)).proc
        raise RuntimeError("the script broke")
    expect("broken script", xsession.run_script(leaves_things), 1)
    expect("root removed", os.path.exists(seen["root"]), False)
    expect("program stopped", seen["proc"].poll() is not None, True)
    expect("X server stopped", seen["xvfb"].poll() is not None, True)

    def held_keys(runner):
        """What keys_held reads while xdotool holds keys down and after it lets them go."""
        display = runner.start_xvfb((64, 48)).display
        env = runner.env(display)
        readings = [xsession.keys_held(display)]
        for step in ("keydown s", "keydown shift", "keyup s", "keyup shift"):
            xsession.run(["xdotool"] + step.split(), env)
            readings.append(xsession.keys_held(display))
        seen["held"] = readings
        return 0
    xsession.run_script(held_keys)
    none, s_down, both, shift_down, after = seen.get("held", [None] * 5)
    expect("no key held on a new X server", none, [])
    expect("s held alone", len(s_down or []), 1)
    expect("s and shift held", sorted(both or []), sorted(set((s_down or []) + (shift_down or []))))
    expect("shift held alone, another key than s", len(shift_down or []) == 1 and shift_down != s_down, True)
    expect("no key held after both are let go", after, [])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
