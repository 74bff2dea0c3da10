// Stands in for libjpeg.so.62 on LD_LIBRARY_PATH. Built as a library of
// another interface (FAKE_JPEG_VERSION), it refuses a decoder built for
// 62 as libjpeg does, through the caller's error handler; built without,
// it is a library of that name with none of libjpeg's functions.
#ifdef FAKE_JPEG_VERSION
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

void formatMessage(j_common_ptr info, char* buffer) {
    std::snprintf(buffer, JMSG_LENGTH_MAX, "Wrong JPEG library version: library is %d, caller expects %d",
                  info->err->msg_parm.i[0], info->err->msg_parm.i[1]);
}

}  // namespace

extern "C" {

jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* err) {
    std::memset(err, 0, sizeof *err);
    err->format_message = formatMessage;
    return err;
}

void jpeg_CreateDecompress(j_decompress_ptr info, int version, size_t) {
    info->err->msg_code = 13;  // JERR_BAD_LIB_VERSION
    info->err->msg_parm.i[0] = FAKE_JPEG_VERSION;
    info->err->msg_parm.i[1] = version;
    info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
}

void jpeg_mem_src(j_decompress_ptr, const unsigned char*, unsigned long) {}
int jpeg_read_header(j_decompress_ptr, boolean) { return 0; }
boolean jpeg_start_decompress(j_decompress_ptr) { return FALSE; }
JDIMENSION jpeg_read_scanlines(j_decompress_ptr, JSAMPARRAY, JDIMENSION) { return 0; }
boolean jpeg_finish_decompress(j_decompress_ptr) { return FALSE; }
void jpeg_destroy_decompress(j_decompress_ptr) {}
}
#else
extern "C" int not_libjpeg() { return 0; }
#endif
