"""The engine's window closed while a script step waits, as a window manager's close button
does: the wait ends at once, the engine exits with status 0 and writes its settings. The wait
must not hold the program open, and the shut-down must not run under the waiting step.

Uses the harness of sample_game.py on a copy of the sample game whose scenario shows a text
that leaves the end-of-text icon blinking and then waits ten minutes.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_game as harness  # noqa: E402

SCENARIO = b"#START\n[textnw]waiting\n[wait]600000\n[set]after=1\n"


def close_during_wait(s, folder):
    info = harness.window_checks(s)
    left, top = info.get("Absolute upper-left X"), info.get("Absolute upper-left Y")
    s.wait_for("text-shown", s.text_lines_test([1]))
    time.sleep(0.5)  # a few ticks more: the step is inside its wait now
    engine = s.engine
    subprocess.run([s.args.closer, engine.window], env=engine.env, check=True, timeout=20)
    started = time.monotonic()
    status = engine.wait_exit(20)
    s.check("engine-exits-during-wait", status == 0,
            "WM_DELETE_WINDOW during a 10-minute wait: status %s after %.1f s, want 0" % (
                status, time.monotonic() - started))
    s.report.last_shot = None
    harness.settings_written_checks(s, folder, left, top)


def closewait_run(args, runner):
    return harness.scenario_run(args, runner, SCENARIO, close_during_wait)


if __name__ == "__main__":
    sys.exit(harness.script_main("closewait", __doc__, ["--closer"], closewait_run))
