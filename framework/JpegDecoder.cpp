#include "framework/JpegDecoder.h"

#include "framework/MappedMemory.h"
#include "platform/memory/MappedBlock.h"

#include <QIODevice>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
// After the library's head, whose configuration decides which message codes there are.
#include <jerror.h>

namespace {

constexpr int kBufferBytes = 64 * 1024;

// The device's bytes for the library. The end of the file ends the data as an end marker would, and is not
// reported by itself: the library reports a scan it cuts short, while a file that lacks only its end marker
// decodes whole, as the system's image reader takes it.
struct Source
{
    jpeg_source_mgr manager;
    QIODevice *device;
    // The file's bytes are all handed to the library, and the end marker in their place.
    bool ended;
    // The file ended before the last row of a scan: an arithmetic-coded scan's decoder takes the end marker for
    // the end of its data and puts out grey without a word.
    bool endedInAScan;
    JOCTET buffer[kBufferBytes];
};

void initSource(j_decompress_ptr)
{ }

boolean fillInput(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<Source *>(info->src);
    qint64 got = source->device->read(reinterpret_cast<char *>(source->buffer), kBufferBytes);
    if (got <= 0) {
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
        source->ended = true;
        // A scan's last row may be read up to the file's end when only the end marker is missing.
        if (info->input_iMCU_row + 1 < info->total_iMCU_rows)
            source->endedInAScan = true;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<Source *>(info->src);
    if (count <= 0)
        return;
    if (size_t(count) > source->manager.bytes_in_buffer) {
        source->device->skip(qint64(count) - qint64(source->manager.bytes_in_buffer));
        fillInput(info);
        return;
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr)
{ }

// A fatal error leaves the library through the jump; a warning is never printed, only noted when it says the
// picture's data is damaged or missing.
struct Errors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool dataFault;
};

[[noreturn]] void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors *>(info->err)->jump, 1);
}

// The warnings about the head alone: the library decodes the data whole all the same, as the system's image reader
// does. Every other warning tells of data that is damaged (a code no table holds, bytes where a marker must stand,
// a restart marker out of turn) or missing (a scan cut short, a scan that refines what no scan sent).
bool isAboutTheHeadAlone(int code)
{
    switch (code) {
    case JWRN_JFIF_MAJOR: // a JFIF revision the library does not know, as 2.01
    case JWRN_ADOBE_XFORM: // an Adobe colour transform the library does not know: it takes YCbCr
    case JWRN_NOT_SEQUENTIAL: // scan parameters a sequential file has no use for, which the library ignores
        return true;
    default:
        return false;
    }
}

void emitMessage(j_common_ptr info, int level)
{
    // Levels 0 and above are the library's traces. Once the file's bytes are all read, what the library takes for
    // a head (a scan's parameters, say) is the end marker put in their place: the file was cut there.
    const auto *source = reinterpret_cast<const Source *>(reinterpret_cast<j_decompress_ptr>(info)->src);
    const bool ended = source && source->ended;
    if (level < 0 && (ended || !isAboutTheHeadAlone(info->err->msg_code)))
        reinterpret_cast<Errors *>(info->err)->dataFault = true;
}

void outputMessage(j_common_ptr)
{ }

// Called by the library between rows and between scans.
struct Progress
{
    jpeg_progress_mgr manager;
    const std::atomic_bool *stop;
    JpegDecoder::Result why; // of a jump out of the library
};

void monitor(j_common_ptr info)
{
    auto *progress = reinterpret_cast<Progress *>(info->progress);
    if (progress->stop && progress->stop->load(std::memory_order_relaxed))
        progress->why = JpegDecoder::Result::Stopped;
    else if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > JpegDecoder::kMaxScans)
        progress->why = JpegDecoder::Result::TooManyScans;
    else
        return;
    errorExit(info);
}

// The coefficients the library keeps for the whole picture (of a progressive file, or one whose components come
// in scans of their own): one array a component, often hundreds of MiB, mapped by the decoder itself and unmapped as
// the decoding ends, rather than taken from the C library's heap.
struct CoefficientArray
{
    JDIMENSION blocksPerRow;
    JDIMENSION rows;
    JBLOCKARRAY rowStarts; // in the block, after the rows
    MappedBlock *block;
};

struct CoefficientArrays
{
    CoefficientArray arrays[MAX_COMPONENTS];
    int count;
    // The library's own manager, for everything else.
    jvirt_barray_ptr (*requestOther)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION);
    void (*realizeOthers)(j_common_ptr);
    JBLOCKARRAY (*accessOther)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean);
};

// Everything a decoding holds, outside the frame that jumps, so that no object with a destructor lies between
// the jump and its target.
struct Context
{
    jpeg_decompress_struct info;
    Errors errors;
    Progress progress;
    Source source;
    CoefficientArrays coefficients;
};

CoefficientArrays &coefficientsOf(j_common_ptr info)
{
    return static_cast<Context *>(info->client_data)->coefficients;
}

[[noreturn]] void failWith(j_common_ptr info, int code)
{
    info->err->msg_code = code;
    errorExit(info);
}

jvirt_barray_ptr requestCoefficients(
    j_common_ptr info, int pool, boolean preZero, JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess)
{
    CoefficientArrays &own = coefficientsOf(info);
    if (own.count == MAX_COMPONENTS)
        return own.requestOther(info, pool, preZero, blocksPerRow, rows, maxAccess);
    if (pool != JPOOL_IMAGE)
        failWith(info, JERR_BAD_POOL_ID);
    // Mapped pages come zeroed, as a pre-zeroed array must be.
    CoefficientArray &array = own.arrays[own.count++];
    array.blocksPerRow = blocksPerRow;
    array.rows = rows;
    return reinterpret_cast<jvirt_barray_ptr>(&array);
}

void realizeCoefficients(j_common_ptr info)
{
    CoefficientArrays &own = coefficientsOf(info);
    for (int i = 0; i < own.count; ++i) {
        CoefficientArray &array = own.arrays[i];
        if (array.block)
            continue;
        const std::size_t blocks = std::size_t(array.blocksPerRow) * array.rows * sizeof(JBLOCK);
        array.block = new (std::nothrow) MappedBlock(blocks + array.rows * sizeof(JBLOCKROW));
        if (!array.block || array.block->isNull())
            failWith(info, JERR_OUT_OF_MEMORY);
        auto *first = static_cast<JBLOCK *>(array.block->data());
        array.rowStarts = reinterpret_cast<JBLOCKARRAY>(static_cast<char *>(array.block->data()) + blocks);
        for (JDIMENSION row = 0; row < array.rows; ++row)
            array.rowStarts[row] = first + std::size_t(row) * array.blocksPerRow;
    }
    own.realizeOthers(info);
}

JBLOCKARRAY accessCoefficients(
    j_common_ptr info, jvirt_barray_ptr pointer, JDIMENSION startRow, JDIMENSION rows, boolean writable)
{
    CoefficientArrays &own = coefficientsOf(info);
    auto *array = reinterpret_cast<CoefficientArray *>(pointer);
    if (array < own.arrays || array >= own.arrays + own.count)
        return own.accessOther(info, pointer, startRow, rows, writable);
    if (!array->rowStarts || startRow > array->rows || rows > array->rows - startRow)
        failWith(info, JERR_BAD_VIRTUAL_ACCESS);
    return array->rowStarts + startRow;
}

void unmapCoefficients(Context &context)
{
    CoefficientArrays &own = context.coefficients;
    for (int i = 0; i < own.count; ++i) {
        delete own.arrays[i].block;
        own.arrays[i] = CoefficientArray {};
    }
    own.count = 0;
}

void prepare(Context &context, QIODevice *device, const std::atomic_bool *stop)
{
    std::memset(&context, 0, sizeof context);
    context.info.err = jpeg_std_error(&context.errors.manager);
    context.errors.manager.error_exit = errorExit;
    context.errors.manager.emit_message = emitMessage;
    context.errors.manager.output_message = outputMessage;
    context.progress.manager.progress_monitor = monitor;
    context.progress.stop = stop;
    context.progress.why = JpegDecoder::Result::Corrupt;
    context.source.device = device;
    context.source.manager.init_source = initSource;
    context.source.manager.fill_input_buffer = fillInput;
    context.source.manager.skip_input_data = skipInput;
    context.source.manager.resync_to_restart = jpeg_resync_to_restart;
    context.source.manager.term_source = termSource;
}

void create(Context &context)
{
    jpeg_create_decompress(&context.info);
    context.info.src = &context.source.manager;
    context.info.progress = &context.progress.manager;
    context.info.client_data = &context;
    jpeg_memory_mgr &memory = *context.info.mem;
    CoefficientArrays &own = context.coefficients;
    own.requestOther = memory.request_virt_barray;
    own.realizeOthers = memory.realize_virt_arrays;
    own.accessOther = memory.access_virt_barray;
    memory.request_virt_barray = requestCoefficients;
    memory.realize_virt_arrays = realizeCoefficients;
    memory.access_virt_barray = accessCoefficients;
}

// The library's memory and the decoder's own.
void destroy(Context &context)
{
    jpeg_destroy_decompress(&context.info);
    unmapCoefficients(context);
}

bool readHeadInto(Context &context, JpegDecoder::Head *head)
{
    if (setjmp(context.errors.jump)) {
        destroy(context);
        return false;
    }
    create(context);
    jpeg_read_header(&context.info, TRUE);
    jpeg_decompress_struct &info = context.info;
    const int components = info.num_components;
    const bool taken = info.image_width > 0 && info.image_height > 0 && info.image_width <= JPEG_MAX_DIMENSION
        && info.image_height <= JPEG_MAX_DIMENSION && (components == 1 || components == 3 || components == 4);
    if (taken) {
        head->valid = true;
        head->size = QSize(int(info.image_width), int(info.image_height));
        head->format = components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
        // The library keeps a whole-picture buffer of blocks, each component's padded to whole units of its
        // sampling, when the picture comes in more than one scan.
        if (info.progressive_mode || info.comps_in_scan < components) {
            for (int i = 0; i < components; ++i) {
                const jpeg_component_info &component = info.comp_info[i];
                const qint64 columns = (qint64(component.width_in_blocks) + component.h_samp_factor - 1)
                    / component.h_samp_factor * component.h_samp_factor;
                const qint64 rows = (qint64(component.height_in_blocks) + component.v_samp_factor - 1)
                    / component.v_samp_factor * component.v_samp_factor;
                head->coefficientBytes += columns * rows * qint64(sizeof(JBLOCK));
            }
        }
    }
    destroy(context);
    return taken;
}

// The output row's pixels of the clip into the picture's line.
void copyRow(const JSAMPLE *row, const jpeg_decompress_struct &info, int left, int width, uchar *line)
{
    if (info.out_color_space != JCS_CMYK) {
        std::memcpy(line, row + qint64(left) * info.output_components, size_t(width) * size_t(info.output_components));
        return;
    }
    // Adobe's CMYK, as the library puts it out, is stored inverted.
    const JSAMPLE *in = row + qint64(left) * 4;
    auto *out = reinterpret_cast<QRgb *>(line);
    for (int i = 0; i < width; ++i, in += 4) {
        const int k = in[3];
        out[i] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

JpegDecoder::Result decodeInto(Context &context, const QRect &clip, int denominator, QImage *picture)
{
    if (setjmp(context.errors.jump)) {
        destroy(context);
        *picture = QImage();
        return context.progress.why;
    }
    create(context);
    jpeg_decompress_struct &info = context.info;
    jpeg_read_header(&info, TRUE);
    if (info.num_components == 1) {
        info.out_color_space = JCS_GRAYSCALE;
    } else if (info.num_components == 4) {
        info.out_color_space = JCS_CMYK;
    } else if (info.num_components == 3) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        info.out_color_space = JCS_EXT_BGRX;
#else
        info.out_color_space = JCS_EXT_XRGB;
#endif
    } else {
        errorExit(reinterpret_cast<j_common_ptr>(&info));
    }
    info.scale_num = 1;
    info.scale_denom = unsigned(denominator);
    jpeg_calc_output_dimensions(&info);
    const QRect wanted(
        clip.x() / denominator, clip.y() / denominator, clip.width() / denominator, clip.height() / denominator);
    const QRect part = wanted.intersected(QRect(0, 0, int(info.output_width), int(info.output_height)));
    if (part.isEmpty())
        errorExit(reinterpret_cast<j_common_ptr>(&info));
    *picture
        = MappedMemory::image(part.size(), info.num_components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (picture->isNull())
        errorExit(reinterpret_cast<j_common_ptr>(&info));
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * JDIMENSION(info.output_components), 1);
    // Every row is decoded, those outside the clip as well, so that what is wrong anywhere in the file is found as
    // the library meets it.
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            errorExit(reinterpret_cast<j_common_ptr>(&info));
        if (y >= part.top() && y <= part.bottom())
            copyRow(row[0], info, part.x(), part.width(), picture->scanLine(y - part.top()));
    }
    jpeg_finish_decompress(&info);
    const bool corrupt = context.errors.dataFault || context.source.endedInAScan;
    destroy(context);
    if (!corrupt)
        return JpegDecoder::Result::Decoded;
    *picture = QImage();
    return JpegDecoder::Result::Corrupt;
}

} // namespace

JpegDecoder::Head JpegDecoder::readHead(QIODevice *device)
{
    Head head;
    if (!device->seek(0))
        return head;
    auto context = std::make_unique<Context>();
    prepare(*context, device, nullptr);
    if (!readHeadInto(*context, &head))
        return Head();
    return head;
}

JpegDecoder::Result JpegDecoder::decode(
    QIODevice *device, const QRect &clip, int denominator, const std::atomic_bool *stop, QImage *picture)
{
    *picture = QImage();
    if (stop && stop->load())
        return Result::Stopped;
    if (!device->seek(0) || (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8))
        return Result::Corrupt;
    auto context = std::make_unique<Context>();
    prepare(*context, device, stop);
    return decodeInto(*context, clip, denominator, picture);
}
