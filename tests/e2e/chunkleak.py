"""The leak suppressions hide the system libraries' own leaks, never ours: a mixer chunk that a
program loads and never frees is reported by the leak checker when the program runs with the
suppressions every test runs with (tests/lsan.supp)."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402


def main():
    env = dict(os.environ, SDL_AUDIODRIVER="dummy",
               LSAN_OPTIONS="suppressions=%s:print_suppressions=0" % xsession.SUPPRESSIONS,
               ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0")  # whole stacks, through the libraries
    done = subprocess.run([sys.argv[1]], env=env, capture_output=True, text=True, errors="replace",
                          timeout=120)
    out = done.stdout + done.stderr
    print(out[-3000:])
    reported = "ERROR: LeakSanitizer" in out and "Mix_LoadWAV_RW" in out
    print(("ok    " if reported else "FAIL  ") +
          "the chunk left unfreed is reported under %s (status %d)" % (xsession.SUPPRESSIONS, done.returncode))
    return 0 if reported else 1


if __name__ == "__main__":
    sys.exit(main())
