# Reads a TIFF through GDAL as a GIS would: prints each image's size (the
# full resolution, then the overviews GDAL lists) and writes its cells, rows
# from the top, to PREFIX0.raw, PREFIX1.raw, ...
import sys

from osgeo import gdal

gdal.UseExceptions()
dataset = gdal.Open(sys.argv[1])  # kept: its bands live only as long as it does
band = dataset.GetRasterBand(1)
images = [band] + [band.GetOverview(i) for i in range(band.GetOverviewCount())]
for i, image in enumerate(images):
    with open(f"{sys.argv[2]}{i}.raw", "wb") as out:
        out.write(image.ReadRaster())
    print(image.XSize, image.YSize, image.GetBlockSize()[0], image.GetBlockSize()[1])
