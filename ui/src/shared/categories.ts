// The file categories offered on the configuration screen. The extension lists
// are the product's fixed table: lower case, no dot, in display order. Some
// extensions stand in two categories on purpose and are kept in both.

export type CategoryId =
  'document' | 'image' | 'video' | 'audio' | 'archive' | 'database' | 'executable' | 'email' | 'developer' | 'other';

export interface FileCategory {
  id: CategoryId;
  label: string;
  icon: string;
  extensions: readonly string[];
}

export type FileTypes = Record<CategoryId, boolean>;

const list = (text: string): readonly string[] => Object.freeze(text.trim().split(/\s+/));

export const FILE_CATEGORIES: readonly FileCategory[] = Object.freeze([
  {
    id: 'document',
    label: 'Documents',
    icon: '/file.svg',
    extensions: list(`
      pdf doc docx txt rtf xls xlsx xlsb xlsm xltm xltx ppt pptx cwk html htm indd eps odt pages
      numbers key csv tsv md markdown log tex dot dotx xlt pot potx pps ppsx odp ods ott sxw stw
      sxm sxc sxi pub chm epub djvu wps wpd one onenote`),
  },
  {
    id: 'image',
    label: 'Images',
    icon: '/png.svg',
    extensions: list(`
      jpg jpeg png gif bmp webp tiff tif ico ps psd svg heic heif avif ai sketch fig xcf arw crw
      cr2 cr3 nef orf raf sr2 mrw dcr wmf dng erf raw x3f jp2 j2k jpf jpm jpg2 j2c jpc tga pnm pbm
      pgm ppm pam hdr exr dds cur pcx dib rle emf eps`),
  },
  {
    id: 'video',
    label: 'Videos',
    icon: '/video.svg',
    extensions: list(`
      mp4 mov avi mkv wmv flv webm 3gp ogg mpeg divx h264 h265 vp9 m4v ts m2ts vob rm rmvb asf mpg
      mp2 mpe mpv m2v m4p f4v f4p f4a f4b ogv qt yuv drc gifv mng svi 3g2 mxf nsv roq amv`),
  },
  {
    id: 'audio',
    label: 'Audio',
    icon: '/audio.svg',
    extensions: list(`
      mp3 wav flac aac ogg m4a wma aif aiff ape mid midi realaudio vqf alac m4b amr pcm m4p mp2
      mpga mpa mpe m4r opus ra ram au snd mka m3u m3u8 pls wpl cue`),
  },
  {
    id: 'archive',
    label: 'Archives',
    icon: '/archive.svg',
    extensions: list(`
      zip rar 7z tar tgz gz zipx iso xz bz2 deb vhd vmdk ova jar war ear cab rpm pkg dmg sit sitx
      ace alz arc arj bz gza lha lzh lzma lzo rz s7z tlz txz uue z zoo wim`),
  },
  {
    id: 'database',
    label: 'Databases',
    icon: '/databse.svg',
    extensions: list(`
      mdf ldf ndf mdb accdb bak sql sqlite db db3 dbf ibd frm myd myi bson rdb sdb kdb kdbx nsml
      gdb fdb adp prm nsf dat itdb localstorage indexeddb`),
  },
  {
    id: 'executable',
    label: 'Executables',
    icon: '/settings.svg',
    extensions: list(`
      exe msi msix app dmg pkg apk aab ipa bat cmd sh jar bin elf com pif scr vbs vbe jse wsf wsh
      msc ps1 ps1xml ps2 ps2xml psc1 psc2 run appimage snap dex xapk kext command`),
  },
  {
    id: 'email',
    label: 'Emails',
    icon: '/mail.svg',
    extensions: list(`pst ost msg olm eml emlx mbox mbx dbx p7s tnef vcf ics nsf edb`),
  },
  {
    id: 'developer',
    label: 'Developer',
    icon: '/code.svg',
    extensions: list(`
      js py java cpp c cs go rs php rb swift kt ts tsx jsx json yaml yml xml toml ini cfg conf h hpp
      hh m mm hx hxml clj cljs cljc edn lisp cl d erl hrl ex exs fs fsi fsx fsscript hs lhs ml pas
      pp inc scala sc lua pl pm t r rmd ads adb f f90 f95 v sv vh svh vhd vhdl`),
  },
  {
    id: 'other',
    label: 'Other',
    icon: '/other.svg',
    extensions: list(`
      epub obj ttf otf woff woff2 ics cdr vcf arj edb rpm cab pef dat dll fbx stl cur ani icl key
      csr crt pem der`),
  },
] satisfies FileCategory[]);

export function allCategoriesTicked(): FileTypes {
  return Object.fromEntries(FILE_CATEGORIES.map((category) => [category.id, true])) as FileTypes;
}

// Extensions of every ticked category in table order, repeats kept: the
// backend matches against the list, so a repeat costs nothing and the order
// stays predictable.
export function extensionsForCategories(fileTypes: FileTypes): string[] {
  return FILE_CATEGORIES.filter((category) => fileTypes[category.id]).flatMap((category) => [...category.extensions]);
}
