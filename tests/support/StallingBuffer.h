#pragma once
// A buffer whose pages are given only on demand, by a thread of its own
// (userfaultfd): whoever touches a page first, the kernel copying a read into
// it included, waits until that thread has run On_First_Touch once and then
// given the page. So a test can change a file while a read is inside the
// kernel. Needs the privilege to handle the kernel's own faults: check Ready
// and skip the test with Error when it is missing.

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class TStalling_Buffer {
public:
  TStalling_Buffer(std::size_t Size, std::function<void()> On_First_Touch)
      : Size(Size), On_First_Touch(std::move(On_First_Touch)) {
    Fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
    uffdio_api api{};
    api.api = UFFD_API;
    if (Fd < 0 || ioctl(Fd, UFFDIO_API, &api) != 0) {
      Fail("userfaultfd");
      return;
    }
    void* map = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) {
      Fail("mmap");
      return;
    }
    Data = static_cast<char*>(map);
    uffdio_register range{};
    range.range = {reinterpret_cast<std::uint64_t>(Data), Size};
    range.mode = UFFDIO_REGISTER_MODE_MISSING;
    if (ioctl(Fd, UFFDIO_REGISTER, &range) != 0) {
      Fail("UFFDIO_REGISTER");
      return;
    }
    Ready = true;
    Handler = std::thread([this] { Serve(); });
  }
  ~TStalling_Buffer() {
    Stop = true;
    if (Handler.joinable()) Handler.join();
    if (Data != nullptr) munmap(Data, Size);
    if (Fd >= 0) close(Fd);
  }
  TStalling_Buffer(const TStalling_Buffer&) = delete;
  TStalling_Buffer& operator=(const TStalling_Buffer&) = delete;

  char* Data = nullptr;
  bool Ready = false;
  std::string Error;

private:
  void Fail(const char* What) {
    Error = std::string("cannot stall page faults here: ") + What + ": " + std::strerror(errno);
  }

  void Serve() {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::vector<char> zeros(page, 0);
    bool touched = false;
    while (!Stop) {
      pollfd wait{Fd, POLLIN, 0};
      if (poll(&wait, 1, 20) <= 0) continue;
      uffd_msg msg{};
      if (read(Fd, &msg, sizeof msg) != sizeof msg || msg.event != UFFD_EVENT_PAGEFAULT) continue;
      if (!touched) On_First_Touch();
      touched = true;
      uffdio_copy copy{};
      copy.dst = msg.arg.pagefault.address & ~std::uint64_t(page - 1);
      copy.src = reinterpret_cast<std::uint64_t>(zeros.data());
      copy.len = page;
      ioctl(Fd, UFFDIO_COPY, &copy);  // EEXIST: another fault gave the page already
    }
  }

  std::size_t Size;
  std::function<void()> On_First_Touch;
  int Fd = -1;
  std::atomic<bool> Stop{false};
  std::thread Handler;
};
