// A media: an address and the instance it belongs to.
#include "call_record.h"
#include "handles.h"

std::string libvlc_media_t::Name() const {
    return HandleName("media", number);
}

// The last release also drops the media's reference on its instance, which may release the
// instance as well.
void libvlc_media_t::Release() {
    if (--references > 0)
        return;
    instance->Release();
    delete this;
}

extern "C" {

libvlc_media_t* libvlc_media_new(libvlc_instance_t* instance, const char* mrl, libvlc_exception_t* exception) {
    if (!BeginCall(exception, "libvlc_media_new", NameOf(instance) + ", " + (mrl ? mrl : "null")))
        return nullptr;
    // Only a null address is refused; "" is accepted here and fails later, in Play.
    if (!instance || !mrl) {
        Raise(exception, kBadArgument, "no instance or no address");
        return nullptr;
    }
    auto* media = new libvlc_media_t;
    media->number = NextHandleNumber("media");
    media->instance = instance;
    media->address = mrl;
    // The media's reference keeps the instance alive while the media exists.
    instance->AddReference();
    instance->Log(media->Name() + " for " + media->address);
    return media;
}

void libvlc_media_release(libvlc_media_t* media) {
    LogCall("libvlc_media_release", NameOf(media));
    if (media)
        media->Release();
}

}  // extern "C"
