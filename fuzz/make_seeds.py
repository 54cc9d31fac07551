#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Run it again after changing it: python3 fuzz/make_seeds.py. The wave seeds are built
chunk by chunk here (every layout the reader meets: chunk orders, odd chunks with and
without their pad, both byte orders, sizes unlike the bytes present), plus the heads of
files that python3's wave and aifc modules and sox write. The settings seeds and the
plug-in preset seeds are written by hand. Every file stays under 16 KB and each folder
under 1 MB.
"""

import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
MAX_SEED = 16 * 1024
MAX_FOLDER = 1024 * 1024


def put(target, name, data):
    assert len(data) < MAX_SEED, (target, name, len(data))
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- Wave files ------------------------------------------------------------------------


def chunk(cid, body, order="<", size=None, pad=True):
    out = cid.encode("latin-1") + struct.pack(order + "I", len(body) if size is None else size)
    out += body
    if pad and len(body) % 2:
        out += b"\0"
    return out


def riff(chunks, form=b"WAVE", size=None):
    body = form + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body


def form(chunks, kind=b"AIFF", size=None):
    body = kind + b"".join(chunks)
    return b"FORM" + struct.pack(">I", len(body) if size is None else size) + body


def fmt(tag=1, channels=1, rate=44100, bits=16, length=16):
    block = channels * ((bits + 7) // 8)
    body = struct.pack("<HHIIHHH", tag, channels, rate, (rate * block) & 0xFFFFFFFF, block, bits, 0)
    return chunk("fmt ", body[:length])


def extensible_fmt(channels=2, rate=44100, bits=16, valid=16, sub_tag=1):
    """WAVE_FORMAT_EXTENSIBLE: sub_tag 1 is PCM, 3 float."""
    block = channels * ((bits + 7) // 8)
    body = struct.pack("<HHIIHHHHI", 0xFFFE, channels, rate, rate * block, block, bits, 22, valid,
                       3 if channels == 2 else 4)
    body += struct.pack("<I", sub_tag) + bytes.fromhex("000010008000 00aa00389b71".replace(" ", ""))
    return chunk("fmt ", body)


def pcm(frames, channels, order="<"):
    samples = [((i * 2654435761) >> 7) % 65536 - 32768 for i in range(frames * channels)]
    return struct.pack(order + "%dh" % len(samples), *samples)


def extended(rate):
    """A rate as AIFF's 80-bit number, most significant byte first."""
    if rate == 0:
        return bytes(10)
    exponent = rate.bit_length() - 1
    mantissa = rate << (63 - exponent)
    return struct.pack(">HQ", 16383 + exponent, mantissa)


def comm(channels=1, frames=0, bits=16, rate=extended(44100), length=18):
    body = struct.pack(">HIH", channels, frames, bits) + rate
    return chunk("COMM", body[:length], ">")


def ssnd(samples, offset=0, size=None, junk=None):
    """offset bytes of junk before the samples, unless junk says how many are there."""
    body = struct.pack(">II", offset, 0) + bytes(offset if junk is None else junk) + samples
    return chunk("SSND", body, ">", size)


def wave_seeds():
    mono = pcm(100, 1)
    stereo = pcm(60, 2)
    odd = chunk("LIST", b"INFOISFT\x05\x00\x00\x00sox\x00\x00")
    name = chunk("NAME", b"hello", ">")
    seeds = {
        "wav_mono": riff([fmt(), chunk("data", mono)]),
        "wav_stereo": riff([fmt(channels=2), chunk("data", stereo)]),
        "wav_fmt18": riff([fmt(length=18), chunk("data", mono)]),
        "wav_fmt14_short": riff([fmt(length=14), chunk("data", mono)]),
        "wav_odd_chunk_first": riff([odd, chunk("junk", b"abc"), fmt(), chunk("data", mono)]),
        "wav_odd_chunk_unpadded": riff([chunk("junk", b"abc", pad=False), fmt(), chunk("data", mono)]),
        "wav_data_before_fmt": riff([chunk("data", stereo), fmt(channels=2)]),
        "wav_data_longer_than_file": riff([fmt(), chunk("data", mono, size=100000)]),
        "wav_data_size_unknown": riff([fmt(channels=2), chunk("data", stereo, size=0xFFFFFFFF)],
                                      size=0xFFFFFFFF),
        "wav_piped_sox": riff([fmt(channels=2), chunk("data", stereo, size=0x7FFFF000, pad=False)],
                              size=0x7FFFF024),
        "wav_piped_odd": riff([fmt(), chunk("data", mono + b"\x01", size=0x7FFFF000, pad=False)],
                              size=0x7FFFF024),
        "wav_riff_size_0": riff([fmt(), chunk("data", mono)], size=0),
        "wav_extensible_pcm": riff([extensible_fmt(), chunk("fact", struct.pack("<I", 60)),
                                    chunk("data", stereo)]),
        "wav_extensible_float": riff([extensible_fmt(bits=32, valid=32, sub_tag=3),
                                      chunk("data", bytes(480))]),
        "wav_rate_max": riff([fmt(channels=2, rate=0xFFFFFFFF), chunk("data", stereo)]),
        "wav_mono_odd_bytes": riff([fmt(), chunk("data", mono + b"\x01")]),
        "wav_stereo_4n_plus_2": riff([fmt(channels=2), chunk("data", stereo + b"\x01\x02")]),
        "wav_8bit": riff([fmt(bits=8), chunk("data", bytes(range(200)))]),
        "wav_float": riff([fmt(tag=3, bits=32), chunk("data", bytes(400))]),
        "wav_6_channels": riff([fmt(channels=6), chunk("data", pcm(10, 6))]),
        "wav_no_data": riff([fmt()]),
        "wav_no_fmt": riff([chunk("data", mono)]),
        "wav_riff_too_short": riff([fmt(), chunk("data", mono)], size=20),
        "wav_rate_0": riff([fmt(rate=0), chunk("data", mono)]),
        "wav_not_wave": riff([fmt(), chunk("data", mono)], form=b"AVI "),
        "aiff_mono": form([comm(1, 100), ssnd(pcm(100, 1, ">"))]),
        "aiff_stereo": form([comm(2, 60, rate=extended(48000)), ssnd(pcm(60, 2, ">"))]),
        "aiff_name_first": form([name, comm(1, 100), ssnd(pcm(100, 1, ">"))]),
        "aiff_name_unpadded": form([chunk("NAME", b"hello", ">", pad=False), comm(1, 100),
                                    ssnd(pcm(100, 1, ">"))]),
        "aiff_ssnd_offset": form([comm(1, 100), ssnd(pcm(100, 1, ">"), offset=4)]),
        "aiff_ssnd_first": form([ssnd(pcm(100, 1, ">")), comm(1, 100)]),
        "aiff_ssnd_longer_than_file": form([comm(2, 60), ssnd(pcm(60, 2, ">"), size=0x7FFFFFF0)]),
        "aiff_ssnd_offset_past_end": form([comm(1, 100), ssnd(pcm(10, 1, ">"), offset=0xFFFFFFF0, junk=0)]),
        "aiff_comm16": form([comm(1, 100, length=16), ssnd(pcm(100, 1, ">"))]),
        "aiff_rate_0": form([comm(1, 100, rate=extended(0)), ssnd(pcm(100, 1, ">"))]),
        "aiff_rate_infinite": form([comm(1, 100, rate=b"\x7f\xff" + bytes(8)), ssnd(pcm(10, 1, ">"))]),
        "aiff_rate_huge": form([comm(2, 10, rate=extended(3_000_000_000)), ssnd(pcm(10, 2, ">"))]),
        "aiff_8bit": form([comm(1, 100, bits=8), ssnd(bytes(100))]),
        "aifc": form([chunk("FVER", struct.pack(">I", 0xA2805140), ">"), comm(1, 100),
                      ssnd(pcm(100, 1, ">"))], kind=b"AIFC"),
        "empty": b"",
        "riff_header_only": b"RIFF\x04\x00\x00\x00WAVE",
        "form_header_only": b"FORM\x00\x00\x00\x04AIFF",
    }
    for name, data in seeds.items():
        put("fuzz_wave_file", name, data)


def python_heads():
    """The first bytes of files that python3's modules write."""
    import wave
    for channels in (1, 2):
        out = io.BytesIO()
        with wave.open(out, "wb") as w:
            w.setnchannels(channels)
            w.setsampwidth(2)
            w.setframerate(22050)
            w.writeframes(pcm(2000, channels))
        put("fuzz_wave_file", "python_wave_%dch_head" % channels, out.getvalue()[:700])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        import aifc
        for kind in ("aiff", "aifc"):
            out = KeptOpen()
            w = aifc.open(out, "wb")
            if kind == "aiff":
                w.aiff()
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(32000)
            w.writeframes(pcm(2000, 2, ">"))
            w.close()
            put("fuzz_wave_file", "python_%s_head" % kind, out.getvalue()[:700])


class KeptOpen(io.BytesIO):
    """aifc closes the file it wrote; its bytes are still wanted."""

    def close(self):
        pass


def sox_heads():
    """The first bytes of files that sox writes, when sox is there."""
    if not shutil.which("sox"):
        print("sox is missing: its heads are left as they are", file=sys.stderr)
        return
    cases = {
        "sox_16bit_stereo.wav": ["-r", "44100", "-c", "2", "-b", "16"],
        "sox_24bit.wav": ["-r", "48000", "-c", "1", "-b", "24"],
        "sox_8bit.wav": ["-r", "8000", "-c", "1", "-b", "8"],
        "sox_float.wav": ["-r", "44100", "-c", "1", "-e", "floating-point", "-b", "32"],
        "sox_4ch.wav": ["-r", "44100", "-c", "4", "-b", "16"],
        "sox_comment.wav": ["--comment", "loop one", "-r", "44100", "-c", "1", "-b", "16"],
        "sox_16bit_mono.aiff": ["-r", "22050", "-c", "1", "-b", "16"],
        "sox_comment.aiff": ["--comment", "loop one", "-r", "44100", "-c", "2", "-b", "16"],
    }
    with tempfile.TemporaryDirectory() as folder:
        for name, options in cases.items():
            path = os.path.join(folder, name)
            subprocess.run(["sox", "-R", "-D", "-n"] + options +
                           [path, "synth", "0.1", "sine", "440"],
                           check=True, stderr=subprocess.DEVNULL)
            with open(path, "rb") as f:
                put("fuzz_wave_file", name.replace(".", "_") + "_head", f.read(1024))


# ---- Settings files --------------------------------------------------------------------

SECTION = "[SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Config]"

# Every value the program reads or writes, as a first start and a close leave them.
DEFAULTS = [
    ("OpenDir", "c:\\windows\\desktop"), ("SaveDir", "c:\\windows\\desktop"),
    ("SaveSFDir", "c:\\windows\\desktop"), ("SaveMidDir", "c:\\windows\\desktop"),
    ("SaveTrkDir", "c:\\windows\\desktop"), ("OpenPoint", "c:\\windows\\desktop"),
    ("SavePoint", "c:\\windows\\desktop"), ("BGColour", "$00804000"), ("LineColour", "clBlack"),
    ("WaveColour", "$000080FF"), ("DivColour", "clRed"), ("DisabledColour", "clGray"),
    ("BarColour", "$00804000"), ("SegColour", "$00C08000"), ("RegBarColour", "$00A04000"),
    ("RegSegColour", "$000080FF"), ("File1", "/home/me/loops/one.wav"), ("File2", ""),
    ("File3", ""), ("File4", ""),
    ("CPLoc", "C:\\Program Files\\Creative\\CTSND\\PROGRAM\\Awecp32.exe"),
    ("EditLoc", "C:\\Program Files\\Creative\\CTSND\\PROGRAM\\Awecp32.exe"), ("SDSOff", "0"),
    ("Height", "480"), ("Width", "640"), ("Left", "54"), ("Top", "104"), ("MWS", "0"),
    ("MidiChannel", "1"), ("Haid", "0"), ("Did", "0"), ("THold", "20"), ("Gapp", "10000"),
    ("PNo", "0"), ("WaveID", "-1"), ("Seconds", "4"), ("Buffers", "6"), ("Max", "false"),
    ("ShowIcon", "true"), ("ShowLock", "true"), ("ShowSegmentBar", "true"),
    ("ShowRegionBar", "true"), ("ShowEnable", "true"), ("ShowTips", "true"),
    ("FilterEnable", "false"), ("ShowButtonText", "true"), ("SetOneBar", "false"),
    ("prompt", "true"), ("showopendialog", "true"), ("OldRMB", "false"),
    ("EnableUndo", "true"), ("PanelAtTop", "false"), ("MinID", "0"), ("MoutID", "0"),
    ("AutoPlay", "true"),
]


def settings_file(values, section=SECTION, extra=""):
    lines = [section] + ["%s=%s" % (n, v) for n, v in values]
    return ("\n".join(lines) + "\n" + extra).encode("utf-8", "surrogateescape")


def settings_seeds():
    target = "fuzz_settings_store"
    layout = "[SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Config]\nLayout=hex:" + \
        "000000ff00000000fd00000000000000" * 8 + "\n"
    put(target, "defaults", settings_file(DEFAULTS))
    put(target, "defaults_and_layout", settings_file(DEFAULTS, extra="\n" + layout))
    put(target, "crlf_bom_comments",
        b"\xef\xbb\xbf; written by hand\r\n" + settings_file(DEFAULTS).replace(b"\n", b"\r\n"))
    # Long, but short enough that the fuzzer's inputs stay near 4 KB: a start rereads the
    # whole file for every value. The 10 MB line is a unit test's.
    put(target, "long_lines", settings_file([
        ("OpenDir", "/" + "long folder name/" * 80),
        ("File1", "x" * 1200 + ".wav"),
        ("Height", "9" * 600),
    ]))
    put(target, "bad_escapes", settings_file([
        ("OpenDir", "txt:C:\\q\\\\\\r\\n\\"), ("Save%zzDir", "x"), ("SaveSFDir%4", "y"),
        ("%4", "%"), ("Width", "txt:\\"), ("Top", "txt:  12  "), ("Left", "  54  "),
    ], section="[SOFTWARE\\Orrenvale%20Software\\\\Brackenloop (Keelson)\\1\\Config\\]"))
    put(target, "binary_bytes", settings_file([
        ("OpenDir", "\udcff\udcfe/folder"), ("File1", "a\x00b.wav"), ("Width", "\x7f\x01"),
        ("BGColour", "\udcc3\udca4"), ("ShowLoc\u212a", "false"), ("\u017fhowIcon", "false"),
    ]) + b"Height=4\x00\x00\n\x00=\x00\n")
    put(target, "every_type", settings_file([
        ("OpenDir", "txt:\\r\\nfolder"), ("SaveDir", "hex:2f746d70"), ("File1", "hex:"),
        ("BGColour", "clwhite"), ("LineColour", "$00FFFFFF"), ("WaveColour", "$FFFFFFFF"),
        ("DivColour", "$123"), ("Height", "-2147483648"), ("Width", "2147483648"),
        ("Left", "+5"), ("MWS", "258"), ("Seconds", "0"), ("Buffers", "99"),
        ("THold", "4294967295"), ("Max", "True"), ("ShowIcon", "true "), ("prompt", "1"),
    ]))
    put(target, "wrong_type_prefix", settings_file([
        ("Height", "hex:313233"), ("Width", "hex:zz"), ("Max", "txt:true"), ("OpenDir", "hex:"),
        ("BGColour", "hex:24303030303030464600"), ("Top", "txt:hex:12"), ("Left", "clRed"),
        ("LineColour", "255"), ("ShowIcon", "1"), ("MWS", "true"), ("File1", "hex:00"),
        ("EnableUndo", "hex:74727565"),
    ]))
    put(target, "nul_in_names", settings_file([("Hei\x00ght", "1"), ("Width\x00", "7"),
                                               ("%00Left", "3"), ("Top%00", "5")]) +
        b"[SOFTWARE\\Orrenvale Software\x00\\Brackenloop (Keelson)\\1\\Config]\nHeight=9\n")
    put(target, "sections", (
        "[software\\orrenvale software\\brackenloop (keelson)\\1\\config]\nWidth=700\n"
        "[SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Config\\Sub]\nHeight=1\n"
        "[]\nHeight=2\n[broken\nHeight=3\n[SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)"
        "\\1\\CONFIG]\nHEIGHT=512\nwidth=800\n").encode())
    put(target, "empty", b"")
    put(target, "not_ini", bytes(range(256)) * 4)


# ---- The writer's choices --------------------------------------------------------------


def round_trip_seeds():
    """flags, rate (LE32), level, start (LE32), length (LE32), then the sample."""
    sample = pcm(300, 2)
    cases = {
        "mono_wav": (0b000, 44100, 0, 0, 600),
        "stereo_both_wav": (0b011, 48000, 0, 10, 800),
        "stereo_left_aiff": (0b01001, 22050, 0, 0, 400),
        "stereo_right_aif": (0b11101, 22050, 0, 4, 401),
        "mono_upper_wav_smoothed": (0b00100, 44100, 10, 3, 999),
        "stereo_both_aiff_smoothed": (0b01011, 96000, 100, 0, 1200),
        "empty_range": (0b000, 44100, 50, 7, 1),
        "largest_rate_stereo": (0b011, 0xFFFFFFFF, 0, 0, 64),
        "refused_8bit": (0b11110001, 44100, 0, 0, 100),
        "refused_3_channels": (0b11100000, 44100, 0, 0, 100),
    }
    for name, (flags, rate, level, start, length) in cases.items():
        head = struct.pack("<BIBII", flags, rate % 2**32, level, start, length)
        put("fuzz_wave_round_trip", name, head + sample)


# ---- Sampler profiles and INQUIRY replies ----------------------------------------------


def profile(kind, midi_in=0, midi_out=0, adapter=0, target=0, channel=1, open_loop=0, scsi=0,
            midi=0, offset=0, reserved=b"\0\0", sysex=1):
    return (bytes([midi_in, midi_out, adapter, target, sysex, channel, open_loop, scsi, midi, kind])
            + reserved + struct.pack("<i", offset))


def profile_seeds():
    target = "fuzz_profile_value"
    binary, text = b"\0", b"\1"
    put(target, "smdi", binary + profile(1, 1, 2, 0, 5, scsi=1, offset=-1))
    put(target, "sds_unselected", binary + profile(0, 255, 255, channel=10, open_loop=1, midi=1, offset=100))
    put(target, "akai", binary + profile(5, adapter=1, target=6, scsi=1, offset=-1024))
    put(target, "a3000", binary + profile(2, midi_out=1, target=3, scsi=1, midi=1))
    put(target, "reserved_set", binary + profile(2, reserved=b"\xab\xcd"))
    put(target, "type_six", binary + profile(6))
    put(target, "long", binary + profile(1) + b"\0")
    put(target, "short", binary + profile(1)[:15])
    put(target, "text", text + b"0102000501")
    put(target, "empty", binary)


def inquiry(kind, vendor, product, revision, length=96):
    head = bytes([kind, 0, 2, 2, 91, 0, 0, 0])
    body = vendor.ljust(8)[:8] + product.ljust(16)[:16] + revision.ljust(4)[:4]
    return (head + body).ljust(96, b"\0")[:length]


def inquiry_seeds():
    target = "fuzz_inquiry"
    put(target, "sampler", inquiry(3, b"AKAI", b"S3000XL", b"2.00"))
    put(target, "smdi", inquiry(3, b"ACME", b"SMDI SAMPLER", b"1.00"))
    put(target, "disk_36", inquiry(0, b"ACME", b"DISK", b"2.0", 36))
    put(target, "nuls", inquiry(3, b"V\0\0", b"P \0 ", b"\0\0\0\0"))
    put(target, "short_8", inquiry(3, b"X", b"Y", b"Z", 8))
    put(target, "qualifier", inquiry(0x23, b"LINUX", b"scsi_debug", b"0191"))
    put(target, "high_bytes", bytes(range(128, 224)))


# ---- Clipboard images ------------------------------------------------------------------


def clipboard_image(channels, rate, data, byte_rate=None):
    """The image our copy commands build: an 18-byte "fmt " chunk."""
    block = 2 * channels
    body = struct.pack("<HHIIHHH", 1, channels, rate,
                       rate * block if byte_rate is None else byte_rate, block, 16, 0)
    return riff([chunk("fmt ", body), chunk("data", data)])


def clipboard_seeds():
    target = "fuzz_clipboard_image"
    mono = pcm(200, 1)
    stereo = pcm(100, 2)
    cases = {
        "ours_mono": clipboard_image(1, 44100, mono),
        "ours_stereo": clipboard_image(2, 48000, stereo),
        "ours_half_byte_rate": clipboard_image(1, 44100, mono, byte_rate=88200 // 2),
        "file_fmt16": riff([fmt(channels=2), chunk("data", stereo)]),
        "file_list_first": riff([chunk("LIST", b"INFOISFT\x04\x00\x00\x00data"), fmt(),
                                 chunk("data", mono)]),
        "bits_8": riff([fmt(bits=8), chunk("data", bytes(200))]),
        "bits_24": riff([fmt(bits=24), chunk("data", bytes(300))]),
        "float": riff([fmt(tag=3, bits=32), chunk("data", bytes(400))]),
        "extensible": riff([fmt(tag=0xFFFE), chunk("data", mono)]),
        "extensible_pcm": riff([extensible_fmt(), chunk("data", stereo)]),
        "extensible_mono": riff([extensible_fmt(channels=1), chunk("data", mono)]),
        "rate_max": riff([fmt(channels=2, rate=0xFFFFFFFF), chunk("data", stereo)]),
        "channels_4": riff([fmt(channels=4), chunk("data", pcm(50, 4))]),
        "rate_0": riff([fmt(rate=0), chunk("data", mono)]),
        "no_data": riff([fmt()]),
        "no_fmt": riff([chunk("data", mono)]),
        "fmt_cut": riff([chunk("fmt ", b"\x01\x00\x01\x00")]),
        "data_cut": riff([fmt(), chunk("data", mono)])[:-5],
        "data_size_huge": riff([fmt(channels=2), chunk("data", stereo, size=0xFFFFFFF0)]),
        "odd_frame": riff([fmt(channels=2), chunk("data", bytes(6))]),
        "riff_only": b"RIFF",
        "empty": b"",
    }
    for name, data in cases.items():
        put(target, name, data)


# ---- Point files --------------------------------------------------------------------


def point_file(count, records, length=None):
    """FoundCount, then (position, tag) records from record 0; the target pads a short
    head with zeros to the whole 98,320-byte table."""
    data = struct.pack("<i", count)
    for pos, tag in records:
        data += struct.pack("<IiBBBB", pos, (pos % 5000) - 1000, 1, pos % 2, tag, 0)
    return data if length is None else data[:length]


def point_seeds():
    target = "fuzz_point_file"
    put(target, "empty_table", point_file(0, [(0, 0), (350, 0)]))
    put(target, "five_trimmed", point_file(5, [(0, 0)] + [(100 * k, 1) for k in range(1, 6)] + [(600, 0)]))
    put(target, "stereo_tags", point_file(4, [(0, 0), (100, 2), (100, 1), (200, 2), (300, 1), (350, 0)]))
    put(target, "other_sentinels", point_file(2, [(9, 5), (100, 1), (200, 1), (300, 0)]))
    put(target, "past_every_point", point_file(2, [(0, 0), (400, 1), (500, 1), (600, 0)]))
    put(target, "high_positions", point_file(2, [(0, 0), (0x7FFFFFFF, 1), (0xFFFFFFFF, 1), (0, 0)]))
    put(target, "count_8192", point_file(8192, [(0, 0)] + [(k, 1) for k in range(1, 1200)]))
    put(target, "count_8193", point_file(8193, [(0, 0), (100, 1)]))
    put(target, "count_negative", point_file(-1, [(0, 0)]))
    put(target, "tag_zero", point_file(2, [(0, 0), (100, 1), (200, 0), (350, 0)]))
    put(target, "tag_three", point_file(1, [(0, 0), (100, 3), (350, 0)]))
    put(target, "descending", point_file(2, [(0, 0), (200, 1), (100, 1), (350, 0)]))
    put(target, "three_bytes", point_file(0, [], 3))


# ---- Plug-in presets ----------------------------------------------------------------


def preset_seeds():
    """Preset files as the host library writes them, and the ways one can be wrong."""
    head = "ladspa-preset 1\nid=9901\n"
    cases = {
        "saved": head + "0=70\n2=10\n3=100\n4=0\n7=440\n11=0\n4294967295=1\n",
        "clamped": head + "0=-1e9\n2=0.5\n4=7\n11=3.40282347e+38\n",
        "digits": head + "0=1.00000012\n2=9999.99902\n7=-1.17549435e-38\n",
        "no_last_newline": head + "0=6",
        "header_only": head,
        "other_id": "ladspa-preset 1\nid=1181\n0=6\n",
        "other_header": "ladspa-preset 2\nid=9901\n0=6\n",
        "unknown_port": head + "1=6\n",
        "twice": head + "0=6\n0=7\n",
        "not_numbers": head + "0=six\n2=nan\n3=inf\n",
        "crlf": "ladspa-preset 1\r\nid=9901\r\n0=6\r\n",
        "empty_line": head + "\n0=6\n",
        "signs": head + "+0=6\n-2=1\n0=+6\n",
        "hex": head + "0=0x1p3\n",
    }
    for name, text in cases.items():
        put("fuzz_preset_file", name, text.encode("utf-8"))


def smdi_message(mid, sub, body=b""):
    return b"SMDI" + struct.pack(">HH", mid, sub) + len(body).to_bytes(3, "big") + body


def smdi_header(number, words, name, channels=1, period=22676):
    body = (number.to_bytes(3, "big") + bytes([16, channels]) + period.to_bytes(3, "big")
            + struct.pack(">III", words, 0, max(words - 1, 0)) + b"\x7f\x00\x41\x00\x00"
            + bytes([len(name)]) + name)
    return smdi_message(0x0121, 0, body.ljust(281, b"\0"))


def smdi_script(op, replies):
    return bytes([op]) + b"".join(len(r).to_bytes(2, "big") + r for r in replies)


def smdi_seeds():
    target = "fuzz_smdi_reply"
    ack = lambda n, length: smdi_message(0x0122, 1, n.to_bytes(3, "big") + length.to_bytes(3, "big"))
    packet = lambda k, data: smdi_message(0x0110, 0, k.to_bytes(3, "big") + data)
    ask = lambda k: smdi_message(0x0103, 0, k.to_bytes(3, "big"))
    data = bytes(range(10))
    put(target, "receive", smdi_script(0, [smdi_header(7, 5, b"LOOP"), ack(7, 4), packet(0, data[0:4]),
                                           packet(1, data[4:8]), packet(2, data[8:10])]))
    put(target, "receive_wait", smdi_script(0, [smdi_header(7, 2, b"W"), smdi_message(0x0102, 0), ack(7, 4),
                                                smdi_message(0x0102, 0), packet(0, data[0:4])]))
    put(target, "receive_abort", smdi_script(0, [smdi_header(7, 5, b"A"), ack(7, 4), packet(0, data[0:4]),
                                                 smdi_message(0x0105, 0)]))
    put(target, "receive_stereo", smdi_script(0, [smdi_header(7, 2, b"S", 2), ack(7, 0x8000),
                                                  packet(0, bytes(8))]))
    put(target, "send", smdi_script(1, [ack(5, 4), ask(0), ask(1), smdi_message(0x0104, 0)]))
    put(target, "send_repeat", smdi_script(1, [ack(5, 2), ask(0), ask(0), ask(1), ask(2),
                                               smdi_message(0x0104, 0)]))
    put(target, "send_emu", smdi_script(0x31, [ack(5, 0x800), ask(0), smdi_message(0x0104, 0)]))
    put(target, "send_reject", smdi_script(1, [ack(5, 4), smdi_message(0x0002, 0)]))
    put(target, "list", smdi_script(2, [smdi_header(0, 1000, b"A"), smdi_header(1, 5000, b"B", 2),
                                        smdi_message(0x0002, 0)]))
    put(target, "list_empty", smdi_script(2, [smdi_message(0x0002, 0)]))
    put(target, "keymap", smdi_script(3, [smdi_header(0, 2, b"INIT"), smdi_header(1, 2, b"LOOP001     "),
                                          smdi_header(2, 2, b"LOOP002"), smdi_message(0x0002, 0)]))
    put(target, "keymap_wait", smdi_script(3, [smdi_header(0, 2, b"INIT"), smdi_message(0x0102, 0),
                                               smdi_header(1, 2, b"\xe9LOOP001"), smdi_message(0x0002, 0)]))
    put(target, "keymap_none", smdi_script(3, [smdi_message(0x0002, 0)]))
    # Bit 2: the first record is sense data that the first RECEIVE meets.
    fixed = lambda key, asc, ascq: bytes([0x70, 0, key, 0, 0, 0, 0, 10, 0, 0, 0, 0, asc, ascq, 0, 0, 0, 0])
    descriptor = lambda key, asc, ascq: bytes([0x72, key, asc, ascq, 0, 0, 0, 0])
    receive = [smdi_header(7, 2, b"S"), ack(7, 4), packet(0, data[0:4])]
    put(target, "sense_fixed_not_ready", smdi_script(0x04, [fixed(2, 4, 1)] + receive))
    put(target, "sense_descriptor_not_ready", smdi_script(0x04, [descriptor(2, 4, 1)] + receive))
    put(target, "sense_descriptor_unit_attention", smdi_script(0x05, [descriptor(6, 0x29, 0), ack(5, 4),
                                                                      ask(0), smdi_message(0x0104, 0)]))
    put(target, "sense_descriptor_medium_error", smdi_script(0x06, [descriptor(3, 0x32, 0)]))
    put(target, "sense_fixed_short", smdi_script(0x04, [bytes([0x70, 0, 2])] + receive))


def sds_number(value, count):
    return bytes((value >> (7 * i)) & 0x7F for i in range(count))


def sds_word(sample):
    v = (sample + 32768) << 5
    return bytes([v >> 14 & 0x7F, v >> 7 & 0x7F, v & 0x7F])


def sds_header(cc, number, words, period=22676, bits=16, loop_type=0x7F):
    return (bytes([0xF0, 0x7E, cc, 0x01]) + sds_number(number, 2) + bytes([bits])
            + sds_number(period, 3) + sds_number(words, 3) + sds_number(0, 3)
            + sds_number(words, 3) + bytes([loop_type, 0xF7]))


def sds_packet(cc, number, samples, damage=0):
    body = bytes([0x7E, cc, 0x02, number]) + b"".join(sds_word(s) for s in samples)
    body = body.ljust(124, b"\0")
    check = 0
    for b in body:
        check ^= b
    return b"\xf0" + body + bytes([(check & 0x7F) ^ damage, 0xF7])


def sds_seeds():
    """Sample Dump messages, one after the other as a MIDI input hands them over."""
    target = "fuzz_sds_input"
    ramp = [661 * i - 32768 for i in range(100)]
    hs = lambda kind, cc, pp: bytes([0xF0, 0x7E, cc, kind, pp, 0xF7])
    put(target, "send", sds_header(0, 2, 3) + hs(0x7F, 0, 0) + sds_packet(0, 0, [0, -32768, 32767])
        + hs(0x7F, 0, 0))
    put(target, "receive", bytes([0xF0, 0x7E, 0, 0x03, 5, 0, 0xF7]) + sds_header(0, 5, 100, loop_type=0)
        + sds_packet(0, 0, ramp[0:40]) + sds_packet(0, 1, ramp[40:80], damage=1)
        + sds_packet(0, 1, ramp[40:80]) + sds_packet(0, 2, ramp[80:100]))
    put(target, "channel16", sds_header(15, 0, 100, period=20833) + sds_packet(15, 0, ramp[0:40]))
    put(target, "handshakes", hs(0x7C, 0, 0) + hs(0x7F, 0, 0) + hs(0x7E, 0, 0) + hs(0x7D, 0, 1)
        + hs(0x7D, 0x7F, 0) + bytes([0xF0, 0x7E, 0, 0x7E, 5, 0, 0xF7]))
    put(target, "strangers", bytes([0xF0, 0x43, 0x10, 0x4C, 0, 0, 0x7E, 0, 0xF7, 0xF8])
        + bytes([0xF0, 0x7E, 0, 0x02, 0, 0x40, 0, 0, 0xF7]) + sds_header(0, 0, 100, bits=12)[:20] + b"\xf7")
    put(target, "limits", sds_header(0, 16383, 2097151, period=2097151) + sds_header(0, 0, 0, period=0)
        + bytes([0xF0, 0x7E, 0, 0x03, 0x7F, 0x7F, 0xF7]))


# ---- MIDI input ------------------------------------------------------------------------


def midi_seeds():
    target = "fuzz_midi_input"
    sds_header = bytes([0xF0, 0x7E, 0x00, 0x01, 0x02, 0x00, 0x10, 0x14, 0x31, 0x01, 0x03,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x7F, 0xF7])
    sds_packet = bytes([0xF0, 0x7E, 0x00, 0x02, 0x00]) + bytes(range(0, 120)) + bytes([0x5C, 0xF7])
    ack = bytes([0xF0, 0x7E, 0x00, 0x7F, 0x00, 0xF7])
    # First byte: the size limit (2 + b % 64) and the cuts (b // 64).
    put(target, "sds_whole", bytes([0x3F]) + sds_header + ack)
    put(target, "sds_packet_cut", bytes([0xFF]) + sds_packet)
    put(target, "clock_inside", bytes([0x7F, 0xF0, 0x7E, 0x00, 0xF8, 0x7F, 0x00, 0xF7, 0xFE]))
    put(target, "running_status", bytes([0x10, 0x90, 0x3C, 0x40, 0x3E, 0x40, 0xC1, 0x05, 0x06,
                                         0xF2, 0x01, 0x02, 0x03, 0xF6, 0xF7]))
    put(target, "cut_off", bytes([0x20, 0xF0, 0x01, 0x02, 0x90, 0x3C, 0x40, 0xF0, 0x05, 0xF0, 0x06, 0xF7]))
    put(target, "too_long", bytes([0x05]) + bytes([0xF0]) + bytes(20) + bytes([0xF7, 0xF0, 0x01, 0xF7]))
    put(target, "flood", bytes([0x80]) + bytes([0xF8]) * 40 + ack)


# ---- Akai replies -------------------------------------------------------------------------


AKAI_CHARS = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-."


def akai_codes(name):
    codes = [AKAI_CHARS.find(c) if c in AKAI_CHARS else 10 for c in name.upper()[:12]]
    return bytes(codes + [10] * (12 - len(codes)))


def akai_seven(value, count):
    return bytes((value >> (7 * i)) & 0x7F for i in range(count))


def akai_message(function, body=b""):
    return bytes([0xF0, 0x47, 0x00, function, 0x48]) + body + b"\xf7"


def akai_header(number, words, name, rate):
    data = bytearray(192)
    data[0], data[1], data[2] = 3, 1 if rate > 22050 else 0, 60
    data[3:15] = akai_codes(name)
    data[15], data[19] = 128, 3
    data[26:30] = struct.pack("<I", words)
    data[34:38] = struct.pack("<I", max(words - 1, 0))
    data[138:140] = struct.pack("<H", rate)
    nibbles = b"".join(bytes([b & 15, b >> 4]) for b in data)
    return akai_message(0x0B, akai_seven(number, 2) + nibbles)


def akai_seeds():
    target = "fuzz_akai_reply"
    status = lambda free: akai_message(0x01, bytes(10) + akai_seven(free, 4))
    listing = lambda fn, names: akai_message(fn, akai_seven(len(names), 2) + b"".join(map(akai_codes, names)))
    shake = lambda code: bytes([0xF0, 0x7E, 0x00, code, 0x00, 0xF7])
    answer = lambda fn, b: akai_message(fn, bytes([b]))
    sent = [status(10000), listing(0x05, []), shake(0x7F)]
    put(target, "send", smdi_script(0, sent))
    put(target, "send_wait", smdi_script(0, [status(10000), listing(0x05, ["A"]), shake(0x7C), shake(0x7F)]))
    put(target, "send_full", smdi_script(0, [status(1500)]))
    put(target, "send_refused", smdi_script(0, [status(10000), listing(0x05, []), answer(0x0B, 0)]))
    put(target, "receive", smdi_script(1, [akai_header(0, 5, "LOOP", 22050), bytes(range(10))]))
    put(target, "receive_kick", smdi_script(29, [akai_header(7, 600, "KICK 1", 44100), bytes(1200)]))
    put(target, "list", smdi_script(2, [listing(0x05, ["A", "B"]), akai_header(0, 400, "A", 44100),
                                        akai_header(1, 5000, "B", 0)]))
    put(target, "list_empty", smdi_script(2, [listing(0x05, [])]))
    program = [listing(0x03, ["P"]), answer(0x07, 0), answer(0x09, 0), answer(0x09, 0)]
    put(target, "keymap", smdi_script(3, sent + program))
    put(target, "keymap_refused", smdi_script(0x13, sent + [listing(0x03, []), answer(0x07, 1)]))


def main():
    for target in ("fuzz_wave_file", "fuzz_settings_store", "fuzz_wave_round_trip",
                   "fuzz_profile_value", "fuzz_inquiry", "fuzz_clipboard_image",
                   "fuzz_preset_file", "fuzz_smdi_reply", "fuzz_point_file", "fuzz_sds_input",
                   "fuzz_midi_input", "fuzz_akai_reply"):
        shutil.rmtree(os.path.join(CORPUS, target), ignore_errors=True)
    shutil.rmtree(os.path.join(CORPUS, "fuzz_akai_reply"), ignore_errors=True)
    wave_seeds()
    python_heads()
    sox_heads()
    settings_seeds()
    round_trip_seeds()
    profile_seeds()
    inquiry_seeds()
    clipboard_seeds()
    preset_seeds()
    smdi_seeds()
    point_seeds()
    sds_seeds()
    midi_seeds()
    akai_seeds()
    for target in sorted(os.listdir(CORPUS)):
        folder = os.path.join(CORPUS, target)
        total = sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))
        assert total < MAX_FOLDER, (target, total)
        print("%s: %d seeds, %d bytes" % (target, len(os.listdir(folder)), total))


if __name__ == "__main__":
    main()
