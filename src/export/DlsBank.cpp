/*
 * Writes a DLS bank, or its gig form when job.isGig is set, as one RIFF layout. The layout holds
 * the collection INFO, the version, one instrument whose regions map keys to waves, a pool table
 * and then the wave pool. The layout is a function over a RiffWriter, so DlsBankMisfit passes it
 * to riffMisfit and WriteDlsBank passes it to saveRiffFile, and both run the same steps. Region k
 * links wave k - 1, and each wave patches its own table slot with its offset from the pool's
 * start. The gig form adds fixed-width INFO text, two GUIDs, sample groups and the chunks from
 * WriteGigRegionExtras.
 */
#include "export/DlsBank.h"

#include <array>

#include "analysis/WaveWriter.h"
#include "export/SaveNames.h"
#include "platform/Rounding.h"

namespace exporting {

namespace {

struct InfoEntry {
  FourCC id;
  const char* text;
  size_t width;
};

// These are the collection's INFO items in the order written. width is used only by the gig form;
// the DLS form writes each text as its bytes plus one fill byte.
constexpr std::array<InfoEntry, 17> kCollectionInfo = {{
    {"IARL", "", 256},
    {"IART", "", 128},
    {"ICMS", "", 128},
    {"ICMT", kBankComment, 1024},
    {"ICOP", kBankCopyright, 128},
    {"ICRD", "", 128},
    {"IENG", "Brackenloop", 128},
    {"IGNR", "", 128},
    {"IKEY", "", 128},
    {"IMED", "", 128},
    {"INAM", "Brackenloop Collection", 128},
    {"IPRD", "", 128},
    {"ISBJ", "Created by Brackenloop", 128},
    {"ISFT", "Brackenloop sample editor", 128},
    {"ISRC", "", 128},
    {"ISRF", "", 128},
    {"ITCH", "", 128},
}};

constexpr size_t kGigNameWidth = 64;
constexpr size_t kGigSoftwareWidth = 12;
// Marks the 3lnk slots that name no wave.
constexpr uint32_t kNoWave = 0xFFFFFFFF;

constexpr std::array<uint8_t, 140> k3ewa = {
    0x8C, 0x00, 0x00, 0x00, 0x4F, 0x50, 0x92, 0x0F, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,
    0xD7, 0xB4, 0xDC, 0x01, 0x00, 0x00, 0xE8, 0x03, 0x20, 0x83, 0x96, 0xFD, 0x00, 0x00, 0x00, 0x80,
    0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x61, 0x5F, 0x2B, 0xDC, 0x00, 0x00, 0xE8, 0x03,
    0x00, 0x00, 0xB0, 0x04, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x7F, 0x01, 0x14, 0x00, 0x80, 0x3C, 0x03, 0x00};

constexpr std::array<uint8_t, 12> k3ewg = {0xFA, 0xFF, 0x00, 0x00, 0xFF, 0xFF,
                                           0x00, 0x00, 0x38, 0x23, 0x4C, 0x49};

void guidChunk(RiffWriter& w, const analysis::Guid& guid) {
  w.beginChunk("dlid");
  w.bytes(guid.data(), guid.size());
  w.end();
}

// Structure size 20, the unity note, fine tune, attenuation, options, no loops; the
// GigaSampler form adds 16 zero bytes.
void sampleChunk(RiffWriter& w, int unity, uint32_t options, bool gig) {
  w.beginChunk("wsmp");
  w.le32(20);
  w.le16(uint16_t(unity));
  w.le16(0);
  w.le32(0);
  w.le32(options);
  w.le32(0);
  if (gig) w.fill(16);
  w.end();
}

void gigInfoName(RiffWriter& w, std::string_view name) {
  w.beginList("LIST", "INFO");
  WriteInfoItem(w, "INAM", name, kGigNameWidth, true);
  w.end();
}

void region(RiffWriter& w, const BankJob& job, const BankPass& pass, int k) {
  const KeyRange keys = keyRange(k, job.keymap);
  w.beginList("LIST", "rgn ");
  w.beginChunk("rgnh");
  // Writes the region's key range from the keymap, then 0, 127, 1 and 0.
  for (const int v : {keys.low, keys.high, 0, 127, 1, 0}) w.le16(uint16_t(v));
  w.end();
  sampleChunk(w, bankKey(k, job.keymap), 0, job.isGig);
  w.beginChunk("wlnk");
  w.le16(0);
  w.le16(0);
  // This is 1 in the DLS form and 0 in the gig form. Region k then names wave k - 1, the table
  // slot that WriteDlsWave fills for it.
  w.le32(job.isGig ? 0 : 1);
  w.count32(k - 1);
  w.end();
  if (job.isGig) WriteGigRegionExtras(w, job, pass, k);
  w.end();
}

void instrument(RiffWriter& w, const BankJob& job, const BankPass& pass,
                const analysis::Guid& guid) {
  // There is one region per segment of the pass, counted from 1.
  const int n = int(pass.segments.size());
  w.beginList("LIST", "ins ");
  if (job.isGig) {
    w.beginList("LIST", "INFO");
    WriteInfoItem(w, "INAM", job.keymap.name, kGigNameWidth, true);
    WriteInfoItem(w, "ISFT", "Tidewell", kGigSoftwareWidth, true);
    w.end();
    guidChunk(w, guid);
  }
  w.beginChunk("insh");
  w.count32(n);
  w.le32(0);
  w.le32(0);
  w.end();
  w.beginList("LIST", "lrgn");
  for (int k = 1; k <= n; ++k) region(w, job, pass, k);
  w.end();
  w.beginList("LIST", "lart");
  if (job.isGig) {
    w.beginChunk("3ewg");
    w.bytes(k3ewg.data(), k3ewg.size());
  } else {
    w.beginChunk("art1");
    w.le32(8);
    w.le32(0);
  }
  w.end();
  w.end();
  if (!job.isGig) {
    w.beginList("LIST", "INFO");
    w.end();
  }
  w.end();
}

void sampleGroups(RiffWriter& w) {
  w.beginList("LIST", "3gri");
  w.beginList("LIST", "3gnl");
  w.beginChunk("3gnm");
  w.field("Default Sample Group", 64);
  w.end();
  w.end();
  w.end();
}

}  // namespace

void WriteInfoItem(RiffWriter& w, FourCC id, std::string_view text, size_t width, bool gig) {
  w.beginChunk(id);
  if (gig) {
    // Gig text goes through field with exactly width bytes, with a third argument of 0x20 for IARL
    // and 0 otherwise. DLS text is written as its bytes plus one fill byte, and width is unused.
    w.field(text, width, id == "IARL" ? 0x20 : 0);
  } else {
    w.bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    w.fill(1);
  }
  w.end();
}

void WriteGigRegionExtras(RiffWriter& w, const BankJob& job, const BankPass& pass, int k) {
  const bool linked = linkedPass(job, pass);
  const int wave = k - 1;
  w.beginChunk("3lnk");
  // A linked pass writes 2 here, followed by four set bytes and 36 fills; any other pass writes 1
  // and 40 fills. Both forms therefore take 40 bytes before the slots.
  w.le32(linked ? 2 : 1);
  if (linked) {
    for (const uint8_t b : {0x80, 0x01, 0x00, 0x01}) w.fill(1, b);
    w.fill(36);
  } else {
    w.fill(40);
  }
  // There are 32 slots. Wave k - 1 goes in slot 0, and also in slot 1 when linked or slot 31
  // otherwise; every other slot holds kNoWave. For k = 3, the wave is 2.
  for (size_t slot = 0; slot < 32; ++slot) {
    if (slot == 0 || slot == (linked ? 1 : 31))
      w.count32(wave);
    else
      w.le32(kNoWave);
  }
  w.end();

  w.beginList("LIST", "3prg");
  // One 3ewl is written for a plain pass and two for a linked pass.
  for (int d = 0; d < (linked ? 2 : 1); ++d) {
    w.beginList("LIST", "3ewl");
    sampleChunk(w, bankKey(k, job.keymap), 0, true);
    w.beginChunk("3ewa");
    w.bytes(k3ewa.data(), k3ewa.size());
    w.end();
    w.end();
  }
  w.end();

  w.beginList("LIST", "3dnl");
  if (linked) {
    w.beginChunk("nam0");
    w.fill(3);
    w.end();
  }
  w.end();
  w.beginChunk("3ddp");
  w.fill(10, 0xFF);
  w.end();
}

void WriteDlsWave(RiffWriter& w, const BankJob& job, const BankPass& pass, int k,
                  int64_t poolStart, int64_t tableSlot) {
  // Segments are counted from 1 but stored from 0.
  const PlannedFile& segment = pass.segments[size_t(k - 1)];
  const WaveSource source = waveOf(job, pass, segment);
  const std::string name = "BL" + paddedNumber(k, pass.width);
  const uint16_t channels = uint16_t(source.outChannels);
  const uint16_t bits = job.save.format.bits;
  const uint32_t rate = job.save.format.rate;

  // The slot gets this wave's offset from the pool start, taken before the wave's LIST opens, so
  // the first wave's offset is 0.
  w.patchCount32(tableSlot, w.position() - poolStart);
  w.beginList("LIST", "wave");
  w.beginChunk("fmt ");
  w.le16(1);
  w.le16(channels);
  w.le32(rate);
  // Byte rate and block align come from the output channels: 44100 Hz, 2 channels and 16 bits give
  // 176400 and 4.
  w.le32(rate * channels * bits / 8);
  w.le16(uint16_t(channels * bits / 8));
  w.le16(bits);
  if (!job.isGig) w.le16(0);
  w.end();
  // Gig waves carry their name in INFO here. DLS waves instead get a wsmp with unity note 60 and
  // options 1, and their name is written at the end.
  if (job.isGig)
    gigInfoName(w, name);
  else
    sampleChunk(w, 60, 1, false);
  w.beginChunk("data");
  // Reads the byte range that waveOf chose, smoothed at the job's level.
  w.audio(job.smoothPercent, source.start, source.stride, source.outChannels, source.length);
  w.end();
  if (job.isGig) {
    w.beginChunk("smpl");
    w.le32(0);
    w.le32(0);
    // This is the sample period in nanoseconds, rounded half-even: 44100 Hz gives 22675.7, so
    // 22676.
    w.le32(uint32_t(platform::RoundHalfEven(1e9 / double(rate))));
    w.le32(60);
    w.fill(44);
    w.end();
    w.beginChunk("3gix");
    w.fill(4);
    w.end();
  } else {
    w.beginList("LIST", "INFO");
    WriteInfoItem(w, "INAM", name, 0, false);
    w.end();
  }
  w.end();
}

namespace {

void layOutDls(RiffWriter& w, const BankJob& job, const BankPass& pass,
               const std::array<analysis::Guid, 2>& guids) {
  const bool gig = job.isGig;
  const int n = int(pass.segments.size());
  w.beginList("RIFF", "DLS ");
  w.beginList("LIST", "INFO");
  for (const InfoEntry& item : kCollectionInfo) WriteInfoItem(w, item.id, item.text, item.width, gig);
  w.end();
  w.beginChunk("vers");
  for (const uint16_t v : gig ? std::array<uint16_t, 4>{0, 1, 0xE154, 0x0130}
                              : std::array<uint16_t, 4>{0, 1, 1, 0})
    w.le16(v);
  w.end();
  w.beginChunk("colh");
  w.le32(1);
  w.end();
  // Gig files get the collection's GUID here from guids[0]; the instrument uses guids[1].
  if (gig) {
    guidChunk(w, guids[0]);
  } else {
    w.beginChunk("msyn");
    w.le32(1);
    w.end();
  }
  w.beginList("LIST", "lins");
  instrument(w, job, pass, guids[1]);
  w.end();
  if (gig) sampleGroups(w);

  // The pool table holds 8, the wave count, then n zeroed 4-byte slots that each WriteDlsWave
  // patches once it knows its offset.
  w.beginChunk("ptbl");
  w.le32(8);
  w.count32(n);
  // table is the first slot's position; slot k sits 4 · (k - 1) bytes further on.
  const int64_t table = w.position();
  w.fill(4 * size_t(n));
  w.end();
  w.beginList("LIST", "wvpl");
  // Offsets in the table are measured from here, just inside the wvpl list.
  const int64_t pool = w.position();
  for (int k = 1; k <= n; ++k) WriteDlsWave(w, job, pass, k, pool, table + 4 * (k - 1));
  w.end();
  w.end();
}

RiffLayout dlsLayout(const BankJob& job, const BankPass& pass,
                     const std::array<analysis::Guid, 2>& guids) {
  // The lambda captures by reference, so job, pass and guids must outlive every use of the layout.
  return [&job, &pass, &guids](RiffWriter& w) { layOutDls(w, job, pass, guids); };
}

}  // namespace

std::string DlsBankMisfit(const BankJob& job, const BankPass& pass) {
  // The IDs are value-initialised, so job.guid is never called for this check.
  const std::array<analysis::Guid, 2> noIds{};
  return riffMisfit(dlsLayout(job, pass, noIds));
}

platform::SaveStatus WriteDlsBank(const BankJob& job, const BankPass& pass) {
  std::array<analysis::Guid, 2> guids{};
  // The gig form needs two IDs. An empty source, or either call returning false, ends the save
  // with a message before saveRiffFile is called. The second call is skipped if the first fails.
  // The DLS form asks for no IDs.
  if (job.isGig && !(job.guid && job.guid(guids[0]) && job.guid(guids[1])))
    return {false, "no random bytes for the instrument's IDs"};
  return saveRiffFile(pass.name, dlsLayout(job, pass, guids));
}

}  // namespace exporting
