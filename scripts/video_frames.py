"""Reading a video through ffmpeg: its frame rate, its frames as grids of relative luminance and its
sound as mono samples. Shared by flash_check.py and sync_offset.py. Standard library only.

Relative luminance is that of linear sRGB: 0.2126 R + 0.7152 G + 0.0722 B, 0 for black, 1 for white.
"""
import array
import json
import subprocess


def _srgb_to_linear(byte):
    c = byte / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


LINEAR = [_srgb_to_linear(b) for b in range(256)]  # linear light of each 8-bit sRGB value
_LUMA_R = [0.2126 * v for v in LINEAR]
_LUMA_G = [0.7152 * v for v in LINEAR]
_LUMA_B = [0.0722 * v for v in LINEAR]


def relative_luminance(r, g, b):
    """Relative luminance of one 8-bit sRGB colour."""
    return _LUMA_R[r] + _LUMA_G[g] + _LUMA_B[b]


def frame_rate(video):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=avg_frame_rate",
         "-of", "json", video], stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True).stdout
    num, den = json.loads(out)["streams"][0]["avg_frame_rate"].split("/")
    return float(num) / float(den)


def rgb_frames(video, width, height):
    """Yields each frame scaled to width x height (each pixel averages the area it covers) as bytes of
    8-bit R, G, B triples, row by row from the top."""
    size = width * height * 3
    with subprocess.Popen(
            ["ffmpeg", "-v", "error", "-i", video, "-an", "-vf", f"scale={width}:{height}:flags=area",
             "-pix_fmt", "rgb24", "-f", "rawvideo", "-"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE) as ffmpeg:
        while True:
            data = ffmpeg.stdout.read(size)
            if len(data) < size:
                break
            yield data
        ffmpeg.stdout.close()
        if ffmpeg.wait() != 0:
            raise RuntimeError("ffmpeg could not decode " + video)


def luminance_grids(video, width, height):
    """Yields each frame as a list of width * height cell luminances, row by row from the top;
    each cell averages the area of the picture it covers."""
    for data in rgb_frames(video, width, height):
        yield [_LUMA_R[data[i]] + _LUMA_G[data[i + 1]] + _LUMA_B[data[i + 2]] for i in range(0, len(data), 3)]


def mono_samples(video, rate):
    """The video's sound as signed 16-bit mono samples at `rate` Hz, from the video's start."""
    out = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", video, "-vn", "-ac", "1", "-ar", str(rate), "-f", "s16le", "-"],
        stdin=subprocess.DEVNULL, capture_output=True, check=True).stdout
    samples = array.array("h")
    samples.frombytes(out[:len(out) // 2 * 2])
    return samples
