#!/usr/bin/perl
# SPDX-License-Identifier: GPL-2.0-or-later
# Reads an 8-bit RGB or RGBA PNG with zlib (Compress::Zlib, which checks the stream's Adler-32)
# and checks every chunk's CRC; prints the width and height, then one line per pixel row with one
# character per pixel: '#' for INK, '.' for PAPER (colours as RRGGBB, opaque), ' ' for a fully
# transparent pixel; any other colour or a partly transparent pixel fails. With --argb it prints
# each pixel as a decimal 0xAARRGGBB instead, one row per line.
# Usage: png_pixels.pl FILE INK PAPER | png_pixels.pl --argb FILE
use strict;
use warnings;
use Compress::Zlib;

my $argb = @ARGV && $ARGV[0] eq '--argb' ? shift @ARGV : '';
my ($file, $ink, $paper) = @ARGV;
open(my $fh, '<:raw', $file) or die "$file: $!\n";
local $/;
my $png = <$fh>;
close $fh;

substr($png, 0, 8) eq "\x89PNG\r\n\x1a\n" or die "$file: not a PNG\n";
my ($at, $width, $height, $idat, $ended, $channels) = (8, 0, 0, '', 0, 3);
while ($at < length $png) {
    my ($len, $type) = unpack('N a4', substr($png, $at, 8));
    my $data = substr($png, $at + 8, $len);
    my $crc = unpack('N', substr($png, $at + 8 + $len, 4));
    crc32($type . $data) == $crc or die "$file: bad CRC in chunk $type\n";
    if ($type eq 'IHDR') {
        my ($depth, $colour, $method, $filter, $interlace);
        ($width, $height, $depth, $colour, $method, $filter, $interlace) = unpack('N N C C C C C', $data);
        ($depth == 8 && ($colour == 2 || $colour == 6) && $interlace == 0)
            or die "$file: not 8-bit RGB or RGBA, not interlaced\n";
        $channels = $colour == 6 ? 4 : 3;
    } elsif ($type eq 'IDAT') {
        $idat .= $data;
    } elsif ($type eq 'IEND') {
        $ended = 1;
    }
    $at += 12 + $len;
}
$ended or die "$file: no IEND\n";
my $raw = uncompress($idat);
defined $raw or die "$file: the image data is not a valid zlib stream\n";
my $stride = $width * $channels + 1;
length($raw) == $stride * $height or die "$file: image data of " . length($raw) . " bytes\n";

print "$width $height\n";
for my $y (0 .. $height - 1) {
    my $row = substr($raw, $y * $stride, $stride);
    ord(substr($row, 0, 1)) == 0 or die "$file: row $y uses a filter this reader does not undo\n";
    my @line;
    for my $x (0 .. $width - 1) {
        my ($r, $g, $b, $a) = unpack('C4', substr($row, 1 + $x * $channels, $channels) . "\xff");
        if ($argb) { push @line, (($a << 24) | ($r << 16) | ($g << 8) | $b); next; }
        my $hex = sprintf('%02x%02x%02x', $r, $g, $b);
        if ($a == 0) { push @line, ' '; }
        elsif ($a != 255) { die "$file: pixel $x,$y is partly transparent (alpha $a)\n"; }
        elsif (lc $hex eq lc $ink) { push @line, '#'; }
        elsif (lc $hex eq lc $paper) { push @line, '.'; }
        else { die "$file: pixel $x,$y is #$hex, neither ink nor paper\n"; }
    }
    print $argb ? join(' ', @line) . "\n" : join('', @line) . "\n";
}
