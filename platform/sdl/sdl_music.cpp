#include "platform/sdl/sdl_music.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace rillmark::sdl {
namespace {

constexpr uint32_t kFrameBytes = kMixChannels * 2;

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::array<uint8_t, kDecodedMusicHeaderBytes> decodedMusicHeader(uint32_t dataBytes) {
  std::array<uint8_t, kDecodedMusicHeaderBytes> h{};
  std::memcpy(h.data(), "RIFF", 4);
  put32(&h[4], 36 + dataBytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put32(&h[16], 16);
  h[20] = 1;  // integer PCM
  h[22] = kMixChannels;
  put32(&h[24], kMixRate);
  put32(&h[28], kMixRate * kFrameBytes);
  h[32] = kFrameBytes;
  h[34] = 16;
  std::memcpy(&h[36], "data", 4);
  put32(&h[40], dataBytes);
  return h;
}

std::unique_ptr<DecodedMusic> DecodedMusic::open(const std::string& path) {
  // WAV samples are little-endian; the mixer's are the machine's.
  if (SDL_BYTEORDER != SDL_LIL_ENDIAN) return nullptr;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  constexpr off_t kHead = kDecodedMusicHeaderBytes;
  struct stat st {};
  std::array<uint8_t, kDecodedMusicHeaderBytes> head{};
  if (fstat(fd, &st) == 0 && st.st_size > kHead && st.st_size - kHead <= 0xFFFFFFF0 &&
      pread(fd, head.data(), head.size(), 0) == kHead) {
    const auto bytes = uint32_t(st.st_size - kHead);
    if (bytes % kFrameBytes == 0 && head == decodedMusicHeader(bytes))
      return std::unique_ptr<DecodedMusic>(new DecodedMusic(fd, bytes));
  }
  ::close(fd);
  return nullptr;
}

DecodedMusic::~DecodedMusic() { ::close(fd_); }

void DecodedMusic::start(bool loop) {
  std::lock_guard lock(m_);
  pos_ = 0;
  loop_ = loop;
  playing_ = true;
}

void DecodedMusic::stop() {
  std::lock_guard lock(m_);
  playing_ = false;
}

bool DecodedMusic::playing() const {
  std::lock_guard lock(m_);
  return playing_;
}

void DecodedMusic::setVolume(int volume) {
  std::lock_guard lock(m_);
  volume_ = volume;
}

void SDLCALL DecodedMusic::mix(void* self, Uint8* stream, int len) {
  if (len > 0) static_cast<DecodedMusic*>(self)->add(stream, uint32_t(len));
}

void DecodedMusic::add(Uint8* stream, uint32_t len) {
  std::lock_guard lock(m_);
  while (playing_ && len > 0) {
    if (pos_ < blockAt_ || pos_ >= blockAt_ + blockLen_) {
      const uint32_t want = std::min(kBlock, bytes_ - pos_);
      const ssize_t got = pread(fd_, block_.data(), want, off_t(kDecodedMusicHeaderBytes) + pos_);
      if (got < ssize_t(kFrameBytes)) {  // the file changed under us: the tune ends rather than repeating a block
        playing_ = false;
        return;
      }
      blockAt_ = pos_;
      blockLen_ = uint32_t(got) / kFrameBytes * kFrameBytes;
    }
    const uint32_t n = std::min(len, blockAt_ + blockLen_ - pos_);
    SDL_MixAudioFormat(stream, block_.data() + (pos_ - blockAt_), kMixFormat, n, volume_);
    stream += n;
    len -= n;
    pos_ += n;
    if (pos_ == bytes_) {
      pos_ = 0;
      playing_ = loop_;
    }
  }
}

}  // namespace rillmark::sdl
