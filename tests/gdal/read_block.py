# Opens a pyramid through GDAL (a path or a /vsicurl/ URL) and, when asked,
# writes one block of one of its images to OUT: the finest layer (OVERVIEW
# -1) or an overview.
#
# read_block.py NAME [OVERVIEW BLOCK_X BLOCK_Y OUT]
import sys

from osgeo import gdal

gdal.UseExceptions()
dataset = gdal.Open(sys.argv[1])  # kept: its bands live only as long as it does
if len(sys.argv) > 2:
    overview, x, y = (int(a) for a in sys.argv[2:5])
    band = dataset.GetRasterBand(1)
    image = band if overview < 0 else band.GetOverview(overview)
    with open(sys.argv[5], "wb") as out:
        out.write(image.ReadBlock(x, y))
