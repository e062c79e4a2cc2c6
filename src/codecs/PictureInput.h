#pragma once
// A picture's file opened for the readers, "-" standing for standard input.
// A regular file is read as it is. A pipe, a FIFO or a character device (a
// terminal, say) is read as the stream it is, once: the first bytes, which
// tell the format, are read ahead and handed to the reader again before the
// rest.

#include <cstddef>
#include <cstdio>
#include <string>

class TPicture_Input {
public:
  static constexpr std::size_t Head_Size = 12;

  // Opens Name without waiting for a FIFO's writer: a FIFO that has none reads
  // as empty. A folder, a block device or a socket is refused as access denied.
  // Raises the file layer's EInOutError naming Name.
  explicit TPicture_Input(const std::string& Name);
  ~TPicture_Input();
  TPicture_Input(const TPicture_Input&) = delete;
  TPicture_Input& operator=(const TPicture_Input&) = delete;

  // The first bytes, Head_Size of them unless the file is shorter.
  const unsigned char* Head() const { return Head_Bytes; }
  std::size_t Head_Count() const { return Count; }

  // The picture from its first byte, for a reader that reads it in order.
  std::FILE* In_Order();
  // The picture from its first byte, for a reader that seeks in it: a stream
  // is first copied whole into an unnamed temporary file.
  std::FILE* Any_Order();

private:
  void Open();
  static ssize_t Replay(void* Cookie, char* Buffer, std::size_t Size);
  std::size_t Read_Stream(void* Buffer, std::size_t Size);
  void Copy_Stream();

  const std::string Name;
  int Fd = -1;
  bool Stream = false;
  unsigned char Head_Bytes[Head_Size] = {};
  std::size_t Count = 0;
  std::size_t Replayed = 0;
  std::FILE* File = nullptr;
};
