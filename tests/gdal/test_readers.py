# The driver as people use it: gdalinfo, gdal_translate, GDAL's Python and
# rasterio, each reading the pyramids that orvane-cli convert writes and
# comparing every layer with what orvane-cli export writes of it.
#
# test_readers.py ORVANE_CLI [--big] [unittest arguments]; GDAL_DRIVER_PATH
# names the folder of the plugin built.
import os
import random
import subprocess
import sys
import tempfile
import unittest

from osgeo import gdal
import rasterio

gdal.UseExceptions()
CLI = sys.argv.pop(1)
BIG = "--big" in sys.argv
if BIG:
    sys.argv.remove("--big")


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def cli(*arguments):
    result = run(CLI, *arguments)
    if result.returncode != 0:
        raise AssertionError(f"orvane-cli {' '.join(arguments)}: {result.stderr}")


def read_pgm_head(file):
    """The side of a binary PGM and the offset of its cells."""
    words, word = [], b""
    while len(words) < 4:
        c = file.read(1)
        if c.isspace():
            if word:
                words.append(word)
            word = b""
        else:
            word += c
    assert words[0] == b"P5" and words[3] == b"255" and words[1] == words[2], words
    return int(words[1]), file.tell()


def exported_rows(pyramid, layer, folder, first_row, rows):
    """Rows of layer LAYER as orvane-cli export writes them into a PGM."""
    picture = os.path.join(folder, f"layer{layer}.pgm")
    if not os.path.exists(picture):
        cli("export", pyramid, str(layer), picture)
    with open(picture, "rb") as file:
        side, start = read_pgm_head(file)
        file.seek(start + first_row * side)
        return file.read(rows * side)


def convert(folder, extension, side, seed):
    """A layer file of noise, its pyramid by orvane-cli convert, and its cells."""
    generator = random.Random(seed)
    piece = 1 << 24
    cells = b"".join(generator.randbytes(min(piece, side * side - at))
                     for at in range(0, side * side, piece))
    layer = os.path.join(folder, "noise" + extension)
    with open(layer, "wb") as file:
        file.write(cells)
    cli("convert", layer)
    return layer, os.path.join(folder, "noise.PYR"), cells


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder_object = tempfile.TemporaryDirectory(prefix="orvane-gdal-")
        self.folder = self.folder_object.name

    def tearDown(self):
        self.folder_object.cleanup()

    def path(self, name):
        return os.path.join(self.folder, name)

    # Every image's rows through GDAL's Python and rasterio, in bands, as the
    # export of the same layer; overview i of the finest layer L is layer L-1-i.
    def check_layers(self, pyramid, L, layers):
        dataset = gdal.Open(pyramid)
        band = dataset.GetRasterBand(1)
        self.assertEqual(band.GetOverviewCount(), L)
        for k in layers:
            image = band if k == L else band.GetOverview(L - 1 - k)
            side = 1 << k
            self.assertEqual((image.XSize, image.YSize), (side, side))
            rows = max(1, min(side, (1 << 24) // side))
            level = {} if k == L else {"overview_level": L - 1 - k}
            with rasterio.open(pyramid, **level) as reader:
                self.assertEqual((reader.width, reader.height, reader.count), (side, side, 1))
                for y in range(0, side, rows):
                    expected = exported_rows(pyramid, k, self.folder, y, rows)
                    self.assertEqual(image.ReadRaster(0, y, side, rows), expected,
                                     f"GDAL, layer {k}, rows from {y}")
                    window = rasterio.windows.Window(0, y, side, rows)
                    self.assertEqual(reader.read(1, window=window).tobytes(), expected,
                                     f"rasterio, layer {k}, rows from {y}")
            os.remove(os.path.join(self.folder, f"layer{k}.pgm"))


@unittest.skipIf(BIG, "the small pyramids run without --big")
class Readers(Folder):
    def test_every_layer_of_a_2k_reads_as_its_export_in_gdal_and_rasterio(self):
        _, pyramid, _ = convert(self.folder, ".2K", 2048, 1)
        self.check_layers(pyramid, 11, range(12))
        with rasterio.open(pyramid) as reader:
            self.assertEqual(reader.driver, "Orvane")
            self.assertEqual(reader.overviews(1), [2 << i for i in range(11)])
            self.assertEqual(reader.block_shapes, [(256, 256)])

    def test_gdalinfo_names_the_driver_the_size_the_blocks_and_every_overview(self):
        _, pyramid, _ = convert(self.folder, ".2K", 2048, 2)
        info = run("gdalinfo", pyramid)
        self.assertEqual(info.returncode, 0, info.stderr)
        lines = info.stdout.splitlines()
        overviews = ", ".join(f"{s}x{s}" for s in (1024 >> i for i in range(11)))
        for line in ["Driver: Orvane/Orvane averaging image pyramid (.PYR)",
                     "Size is 2048, 2048",
                     "Band 1 Block=256x256 Type=Byte, ColorInterp=Gray",
                     "  Overviews: " + overviews]:
            self.assertIn(line, lines)
        formats = run("gdalinfo", "--formats").stdout.splitlines()
        self.assertIn("  Orvane -raster- (rwv): Orvane averaging image pyramid (.PYR)", formats)

    def test_gdal_translate_of_a_geotiff_gives_the_pyramid_convert_gives(self):
        cases = [(".2K", 2048, ["TILED=YES", "COMPRESS=DEFLATE"]),
                 (".512", 512, []),
                 (".001", 1, [])]
        for extension, side, options in cases:
            with self.subTest(extension=extension, options=options):
                layer, pyramid, cells = convert(self.folder, extension, side, side)
                tiff = self.path("picture.tif")
                out = gdal.GetDriverByName("GTiff").Create(tiff, side, side, 1, gdal.GDT_Byte,
                                                           options)
                out.SetGeoTransform([500000, 10, 0, 4000000, 0, -10])
                out.GetRasterBand(1).WriteRaster(0, 0, side, side, cells)
                out = None
                result = run("gdal_translate", "-q", "-of", "Orvane", tiff, self.path("out.PYR"))
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(pyramid, "rb") as a, open(self.path("out.PYR"), "rb") as b:
                    self.assertTrue(a.read() == b.read(), "the bytes differ from convert's")
                for name in (layer, pyramid, tiff, self.path("out.PYR")):
                    os.remove(name)

    def test_gdal_translate_refuses_what_is_no_layer_and_names_the_way_on(self):
        cases = [("3 x 3", 3, 3, gdal.GDT_Byte, "The raster is 3 x 3"),
                 ("not square", 8, 4, gdal.GDT_Byte, "The raster is 8 x 4"),
                 ("16-bit", 4, 4, gdal.GDT_UInt16, "first band holds UInt16 samples")]
        for case, width, height, kind, words in cases:
            with self.subTest(case=case):
                tiff = self.path("picture.tif")
                gdal.GetDriverByName("GTiff").Create(tiff, width, height, 1, kind)
                result = run("gdal_translate", "-q", "-of", "Orvane", tiff, self.path("out.PYR"))
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(words, result.stderr)
                self.assertIn("orvane-cli import --fit", result.stderr)
                self.assertFalse(os.path.exists(self.path("out.PYR")))

    def test_gdal_translate_over_an_old_pyramid_keeps_it_unless_it_succeeds(self):
        contents = {}
        for side, seed in [(16, 5), (8, 6)]:
            _, pyramid, cells = convert(self.folder, f".{side:03}", side, seed)
            with open(pyramid, "rb") as file:
                contents[side] = file.read()
        old, new = contents[16], contents[8]
        out = gdal.GetDriverByName("GTiff").Create(self.path("good.tif"), 8, 8, 1, gdal.GDT_Byte)
        out.GetRasterBand(1).WriteRaster(0, 0, 8, 8, cells)
        out = None
        gdal.GetDriverByName("GTiff").Create(self.path("3x3.tif"), 3, 3, 1, gdal.GDT_Byte)
        gdal.GetDriverByName("GTiff").Create(self.path("16bit.tif"), 4, 4, 1, gdal.GDT_UInt16)
        old_pyramid = self.path("old.PYR")
        kept = "Warning 1: " + old_pyramid + ": kept, as the Orvane driver deletes no pyramid file"
        side_file = old_pyramid + ".aux.xml"
        cases = [("3x3.tif", "The raster is 3 x 3"),
                 ("16bit.tif", "first band holds UInt16 samples"),
                 ("good.tif", None)]
        for source, error in cases:
            with self.subTest(source=source):
                with open(old_pyramid, "wb") as file:
                    file.write(old)
                with open(side_file, "w") as file:
                    file.write('<PAMDataset><Metadata><MDI key="of">old</MDI></Metadata></PAMDataset>')
                result = run("gdal_translate", "-q", "-of", "Orvane", self.path(source), old_pyramid)
                lines = result.stderr.splitlines()
                self.assertEqual(lines.count(kept + ": gdal_translate -of Orvane replaces it only "
                                             "once the new one is whole, and rm removes it"), 1,
                                 result.stderr)
                with open(old_pyramid, "rb") as file:
                    now = file.read()
                if error:
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(error, result.stderr)
                    self.assertEqual([l for l in lines if l.startswith("ERROR")],
                                     [l for l in lines if error in l], result.stderr)
                    self.assertTrue(now == old, "the old pyramid changed")
                    self.assertTrue(os.path.exists(side_file))
                else:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(len(lines), 1, result.stderr)
                    self.assertTrue(now == new, "not the pyramid convert gives")
                    self.assertFalse(os.path.exists(side_file))
        # gdalmanage delete gives the same word, and the file stays.
        result = run("gdalmanage", "delete", old_pyramid)
        self.assertIn(kept, result.stderr)
        self.assertTrue(os.path.exists(old_pyramid))

    def test_a_wrong_size_or_a_file_changed_after_opening_is_one_error_in_python(self):
        _, pyramid, _ = convert(self.folder, ".256", 256, 3)
        size = os.path.getsize(pyramid)
        os.truncate(pyramid, size - 1)
        with self.assertRaisesRegex(RuntimeError, rf"^Invalid Pyramid File Size \({size - 1} bytes\)$"):
            gdal.OpenEx(pyramid, allowed_drivers=["Orvane"])
        os.truncate(pyramid, size)
        dataset = gdal.Open(pyramid)
        reader = rasterio.open(pyramid)
        os.truncate(pyramid, 1000)
        changed = rf"changed size since it was opened \({size} bytes then, 1000 now\)"
        with self.assertRaisesRegex(RuntimeError, changed):
            dataset.GetRasterBand(1).ReadRaster()
        with self.assertRaisesRegex(rasterio.errors.RasterioIOError, changed):
            reader.read(1)
        reader.close()


@unittest.skipUnless(BIG, "the .16K runs alone, with --big")
class Big_Readers(Folder):
    def test_sampled_layers_of_a_16k_read_as_their_export_in_gdal_and_rasterio(self):
        layer, pyramid, _ = convert(self.folder, ".16K", 16384, 4)
        os.remove(layer)
        self.check_layers(pyramid, 14, [14, 13, 9, 8, 7, 4, 0])


if __name__ == "__main__":
    unittest.main()
