#include "vlib/rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <string>

#include "vlib/error.h"

constexpr const char *kSource = "rewrite_file";

bool VLIBIRewriteOutput::write(std::string_view text) {
  if (text.empty()) return true;
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
    VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    return false;
  }
  lineOpen_ = text.back() != '\n';
  return true;
}

bool VLIBIRewriteOutput::endOpenLine() { return !lineOpen_ || write("\n"); }

namespace {

struct FileCloser {
  void operator()(std::FILE *stream) const { std::fclose(stream); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The temporary file until it is renamed over the target: removed when the
// rewrite ends early.
class TemporaryFile {
 public:
  explicit TemporaryFile(const char *target) : path_(std::string(target) + ".XXXXXX") {}
  ~TemporaryFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (created_ && !kept_) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile &) = delete;
  TemporaryFile &operator=(const TemporaryFile &) = delete;

  bool create() {
    int descriptor = mkostemp(path_.data(), O_CLOEXEC);
    if (descriptor < 0) return false;
    created_ = true;
    stream_ = fdopen(descriptor, "w");
    if (stream_ == nullptr) close(descriptor);
    return stream_ != nullptr;
  }
  std::FILE *stream() const { return stream_; }

  // Flushes, syncs, gives the file its owner and mode and closes it; false
  // with VLIB_ERR_WRITE.
  bool finish(const struct stat *owner, mode_t mode) {
    int descriptor = fileno(stream_);
    bool written = std::fflush(stream_) == 0 && fsync(descriptor) == 0 &&
                   (owner == nullptr || fchown(descriptor, owner->st_uid, owner->st_gid) == 0) &&
                   fchmod(descriptor, mode & 07777) == 0;
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    return written && closed;
  }
  // Once the rename is tried the file stays: it is the target now, or, when
  // the rename failed, the new content left for inspection.
  bool renameOver(const char *target) {
    kept_ = true;
    if (rename(path_.c_str(), target) == 0) return true;
    VLIBErrSet(VLIB_ERR_RENAME, kSource, __LINE__);
    return false;
  }

 private:
  std::string path_;
  std::FILE *stream_ = nullptr;
  bool created_ = false;
  bool kept_ = false;
};

// The path of the file that path names once symbolic links are followed
// (a link that points nowhere yet names the file it would create), so that
// the rename replaces that file and the link stays a link. False when the
// links loop or cannot be read.
bool FollowLinks(const char *path, std::string &target) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    char link[PATH_MAX];
    ssize_t length = readlink(target.c_str(), link, sizeof link);
    if (length <= 0 || length == sizeof link) return false;
    std::string pointsTo(link, length);
    size_t slash = target.rfind('/');
    bool relative = pointsTo.front() != '/' && slash != std::string::npos;
    target = relative ? target.substr(0, slash + 1) + pointsTo : pointsTo;
  }
  return false;
}

}  // namespace

int VLIBIRewriteFile(const VLIBIRewriteRequest &request, const VLIBIRewriteBody &body) {
  std::string path;
  if (!FollowLinks(request.path, path)) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  UniqueFile input(std::fopen(path.c_str(), "re"));
  struct stat status {};
  if (input == nullptr) {
    // Only a file that is not there is made anew: any other failure to
    // open it (rights, descriptors) must not replace what it holds.
    if (errno != ENOENT || !request.createWhenMissing) {
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      return -1;
    }
  } else if (fstat(fileno(input.get()), &status) != 0) {
    VLIBErrSet(VLIB_ERR_STAT, kSource, __LINE__);
    return -1;
  } else if (S_ISDIR(status.st_mode)) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }

  TemporaryFile temporary(path.c_str());
  if (!temporary.create()) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  VLIBIRewriteOutput output(temporary.stream());
  int count = body(input.get(), output);
  if (count < 0) return -1;
  if (count == 0) {
    VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
    return 0;
  }
  bool created = input == nullptr;
  bool finished;
  if (request.setOwnerAndMode) {
    struct stat owner {};
    owner.st_uid = request.uid;
    owner.st_gid = request.gid;
    finished = temporary.finish(&owner, request.mode);
  } else {
    finished = temporary.finish(created ? nullptr : &status, created ? request.createMode : status.st_mode);
  }
  if (!finished) return -1;
  if (!temporary.renameOver(path.c_str())) return -1;
  return count;
}
