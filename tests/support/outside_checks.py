"""What the outside-check scripts share: the skip for a missing tool, the run of the test
program that writes the files to check, and the pitch of a rendered piece."""

import os
import shutil
import subprocess
import sys

SKIP = 77


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def require_tools(tools, hint=""):
    for tool in tools:
        if not shutil.which(tool):
            skip(f"{tool} is not installed{hint}")


def write_files(program, gtest_filter, folder_variable, folder):
    """Runs the writer test with its output folder set; False (after its output) when it
    failed."""
    env = dict(os.environ, **{folder_variable: folder})
    run = subprocess.run([program, "--gtest_filter=" + gtest_filter], env=env,
                         capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stdout[-4000:], run.stderr[-4000:])
        return False
    return True


def peak_frequency(numpy, samples, rate):
    """The strongest frequency of a Hann-windowed piece, refined between the FFT's bins
    by the vertex of the parabola through the peak's log magnitudes."""
    window = numpy.hanning(len(samples))
    size = 1 << 20
    spectrum = numpy.abs(numpy.fft.rfft(samples * window, size))
    i = int(numpy.argmax(spectrum[1:])) + 1
    if 0 < i < len(spectrum) - 1:
        a, b, c = numpy.log(spectrum[i - 1:i + 2] + 1e-12)
        i = i + 0.5 * (a - c) / (a - 2 * b + c)
    return i * rate / size
