// Render assets: decoding PNG and JPEG, the asset kinds the database knows (textures,
// sprites, materials, meshes) with the package's own files, and broken asset data refused
// with a reason.

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/assets/AssetDatabase.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;
// Package root that the fixture tests hand to AssetDatabase::Load and Material::Parse. Asset paths
// such as "materials/Paint.json" are given relative to the package, never as full paths.
const std::filesystem::path kRenderPackage = std::filesystem::path(TILLBROOK_TEST_DATA) / "render";

// Output callback for stb_image_write, with the target Bytes passed as the context pointer. The
// writer may deliver one image in many small pieces, so each call adds to the end instead of
// replacing what is there; the caller starts with an empty vector.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// A 16 x 8 picture: left half red, right half blue, the bottom row half transparent.
Bytes Picture(int channels) {
    // Channels must be 3 or 4. Rows go in from the top down without padding, so the result is 16 *
    // 8 * 3 = 384 bytes or 16 * 8 * 4 = 512, and y == 7 is the bottom row.
    Bytes px;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool left = x < 8;
            px.insert(px.end(), {uint8_t(left ? 255 : 0), 0, uint8_t(left ? 0 : 255)});
            // With three channels no alpha byte may be added: the JPEG writer is told 3 bytes a
            // pixel, and one extra would shift every pixel after it.
            if (channels == 4) px.push_back(y == 7 ? 128 : 255);
        }
    return px;
}

// A file is read whole and decoded; what is not a readable regular file of a sane size is
// refused with a reason before anything is allocated for it.
TEST(RenderTexture, LoadFileReadsRegularFilesAndRefusesTheRest) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("tillbrook-texture-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Bytes png;
    // The last argument is the row stride in bytes, 16 pixels * 4 = 64. The temporary from Picture
    // lives until the whole expression is done, so its data pointer holds for the call.
    ASSERT_TRUE(stbi_write_png_to_func(Append, &png, 16, 8, 4, Picture(4).data(), 16 * 4));
    const fs::path good = dir / "good.png";
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // copy and the load below depend on the bytes being on disk by then.
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Starts as a copy of the good picture, so its head is a real PNG and only the size, one byte
    // over the limit, can be the ground for refusing it.
    const fs::path huge = dir / "huge.png";
    fs::copy_file(good, huge);
    fs::resize_file(huge, Texture::kMaxFileBytes + 1);  // sparse: costs no disk

    std::string error;
    auto texture = Texture::LoadFile(good, &error);
    ASSERT_TRUE(texture) << error;
    // PixelRgba packs red into the highest byte and alpha into the lowest: 0x0000FFFF is red 0,
    // green 0, blue 255, alpha 255. Column 15 lies in the blue half.
    EXPECT_EQ(texture->PixelRgba(15, 0), 0x0000FFFFu);

    // The second row passes the folder itself. It exists, yet must be refused with the same words
    // as a file that is absent.
    const struct {
        fs::path file;
        const char* error;
    } refused[] = {
        {dir / "absent.png", "cannot open file"},
        {dir, "cannot open file"},
        {huge, "file is larger than 64 MiB"},
    };
    for (const auto& c : refused) {
        // Without this, a reason left by the case before could satisfy the comparison; the first
        // two rows expect the same text.
        error.clear();
        EXPECT_FALSE(Texture::LoadFile(c.file, &error)) << c.file;
        EXPECT_EQ(error, c.error) << c.file;
    }
    fs::remove_all(dir);
}

// PNG is lossless, so its pixels are compared exactly. JPEG is lossy, so its colours are only held
// to bounds: the strong channel above 200, the weak one below 60.
TEST(RenderTexture, DecodesPngExactlyAndJpegClosely) {
    Bytes png, jpg;
    ASSERT_TRUE(stbi_write_png_to_func(Append, &png, 16, 8, 4, Picture(4).data(), 16 * 4));
    // The JPEG writer takes no stride; its last argument is the quality, from 1 to 100. A high
    // value keeps the colours within the bounds checked below.
    ASSERT_TRUE(stbi_write_jpg_to_func(Append, &jpg, 16, 8, 3, Picture(3).data(), 95));

    std::string error;
    auto fromPng = Texture::Decode(png, &error);
    ASSERT_TRUE(fromPng) << error;
    EXPECT_EQ(fromPng->Width(), 16);
    EXPECT_EQ(fromPng->Height(), 8);
    // Pixels are four bytes each. This check is fatal because later lines take the layout for
    // granted when they index into the array.
    ASSERT_EQ(fromPng->Pixels().size(), 16u * 8u * 4u);
    EXPECT_EQ(fromPng->PixelRgba(0, 0), 0xFF0000FFu);  // row 0 is the top
    EXPECT_EQ(fromPng->PixelRgba(15, 0), 0x0000FFFFu);
    EXPECT_EQ(fromPng->PixelRgba(3, 7), 0xFF000080u);  // the bottom row keeps its alpha
    EXPECT_EQ(fromPng->PixelRgba(16, 0), 0u);          // outside

    auto fromJpg = Texture::Decode(jpg, &error);
    ASSERT_TRUE(fromJpg) << error;
    EXPECT_EQ(fromJpg->Width(), 16);
    EXPECT_EQ(fromJpg->Height(), 8);
    // Byte offset of pixel (x, y) is (y * 16 + x) * 4, so these are (2, 4) at byte 264 and (13, 4)
    // at byte 308. Both lie well inside their half, away from the colour edge at x 8 where lossy
    // coding may blend.
    const uint8_t* left = &fromJpg->Pixels()[(4 * 16 + 2) * 4];
    const uint8_t* right = &fromJpg->Pixels()[(4 * 16 + 13) * 4];
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 60);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 60);
    EXPECT_EQ(left[3], 255);  // JPEG has no alpha: opaque
}

TEST(RenderTexture, BytesThatAreNoImageFailWithAReason) {
    Bytes png;
    ASSERT_TRUE(stbi_write_png_to_func(Append, &png, 16, 8, 4, Picture(4).data(), 16 * 4));
    // The order matters: the plain text at index 1 is used once more after the loop, with no error
    // string to write to.
    const Bytes cases[] = {
        {},
        {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
        Bytes(png.begin(), png.begin() + 8),                             // the signature only
        Bytes(png.begin(), png.begin() + png.size() / 2),                // cut short
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1},  // a JPEG header only
    };
    for (const Bytes& bytes : cases) {
        // A new string for each case, so a text found in it can only come from this call.
        std::string error;
        EXPECT_EQ(Texture::Decode(bytes, &error), nullptr) << bytes.size() << " bytes";
        EXPECT_FALSE(error.empty()) << bytes.size() << " bytes";
    }
    EXPECT_EQ(Texture::Decode(cases[1], nullptr), nullptr);  // no error wanted: still fine
}

// Hostile images from the network: a huffman table of more codes than a table holds (the
// decoder would write past its arrays; the sanitizers see it), and a chunk name of raw bytes
// that the decoder's reason quotes. Each is refused with one printable line.
TEST(RenderTexture, HostileImagesAreRefusedWithOnePrintableLine) {
    Bytes jpg;
    ASSERT_TRUE(stbi_write_jpg_to_func(Append, &jpg, 16, 8, 3, Picture(3).data(), 95));
    // Only the copy is damaged; the untouched bytes are needed at the end of the test.
    Bytes tooManyCodes = jpg;
    // Zero stands for "not found yet" and also ends the loop at the first hit. That works because
    // a JPEG opens with its FF D8 start marker, so a table marker cannot sit at index 0.
    size_t table = 0;
    for (size_t i = 0; i + 1 < tooManyCodes.size() && !table; ++i)
        if (tooManyCodes[i] == 0xFF && tooManyCodes[i + 1] == 0xC4) table = i;
    ASSERT_NE(table, 0u);
    // A huffman segment is a two-byte marker, a two-byte length and one byte of table class and
    // id, so its sixteen code counts begin at offset 5. Setting each to 255 claims 16 * 255 = 4080
    // codes, where symbols of one byte allow 256 at most.
    for (size_t count = 0; count < 16; ++count) tooManyCodes[table + 5 + count] = 0xFF;
    const Bytes cases[] = {
        {0xFF, 0xD8, 0xFF, 0xC4, 0xA2, 0x00, 0x00, 0xC6, 0xC8},        // cut short inside the table
        {0xFF, 0xFF, 0xD8, 0xFF, 0xC4, 0xA2, 0x00, 0x00, 0xC6, 0xC8},  // after a fill byte
        tooManyCodes,
        {0x89, 'P', 'N', 'G',  0x0D, 0x0A, 0x1A, 0x0A, 0, 0,    0,    0x0D, 'I',
         'H',  'D', 'R', 0,    0,    0,    4,    0,    0, 0,    4,    8,    6,
         0,    0,   0,   0xF1, 0x9E, 0x7E, 0,    0,    0, 0x0A, 0x1A, 0x0A},
    };
    for (const Bytes& bytes : cases) {
        std::string error;
        EXPECT_EQ(Texture::Decode(bytes, &error), nullptr) << bytes.size() << " bytes";
        EXPECT_FALSE(error.empty());
        // Control characters, line breaks among them, lie below 0x20. The cast matters where char
        // is signed: a byte such as 0xC3 would compare as negative and fail, though only control
        // characters are meant to.
        for (const char c : error) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << error;
    }
    // The counterpart of the damaged copy: the same bytes with their own counts must decode, so
    // the refusal above comes from the counts and not from the picture.
    std::string error;
    EXPECT_TRUE(Texture::Decode(jpg, &error)) << error << ": a sound table still decodes";
}

// The byte count must be width * height * 4: 2 x 1 takes 8, while 2 x 2 would need 16. A zero
// width is refused even though an empty array agrees with it.
TEST(RenderTexture, RgbaSizesMustAgree) {
    EXPECT_TRUE(Texture::FromRgba(2, 1, Bytes(8, 255)));
    EXPECT_EQ(Texture::FromRgba(2, 2, Bytes(8, 255)), nullptr);
    EXPECT_EQ(Texture::FromRgba(0, 1, Bytes{}), nullptr);
    auto t = Texture::Filled(3, 2, 10, 20, 30);
    ASSERT_TRUE(t);
    // Filled without an alpha gives an opaque texture: 10, 20, 30 are 0x0A, 0x14, 0x1E, followed
    // by 0xFF.
    EXPECT_EQ(t->PixelRgba(2, 1), 0x0A141EFFu);
    const uint32_t version = t->Version();
    // 3 x 3 needs 36 bytes and gets 8. A refused call must leave the version alone, while an
    // accepted one raises it, and may change the size as well.
    EXPECT_FALSE(t->SetPixels(3, 3, Bytes(8)));
    EXPECT_EQ(t->Version(), version);
    EXPECT_TRUE(t->SetPixels(1, 1, Bytes{1, 2, 3, 4}));
    EXPECT_EQ(t->Width(), 1);
    EXPECT_GT(t->Version(), version);
}

// Every file the game ships for these kinds loads through the database as its kind.
TEST(RenderAssets, PackagedFilesLoadAsTheirKinds) {
    const std::filesystem::path assets = std::filesystem::path(TILLBROOK_SOURCE_DIR) / "assets";
    const struct {
        const char* folder;
        const char* kind;
    } kinds[] = {{"textures", "Texture"},
                 {"sprites", "Sprite"},
                 {"materials", "Material"},
                 {"meshes", "Mesh"},
                 {"animation", "AnimatorController"}};
    AssetDatabase& db = AssetDatabase::Instance();
    for (const auto& k : kinds) {
        // Counted so that an empty folder fails the test instead of passing with nothing checked.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(assets / k.folder)) {
            // The path begins at the kind's folder, without "assets", while the root given to Load
            // is the source folder above "assets".
            const std::string path = std::string(k.folder) + "/" + entry.path().filename().string();
            // A sliced sprite's border file belongs to its picture.
            const bool sprites = k.kind == std::string_view("Sprite");
            if (sprites && entry.path().extension() == ".json") continue;
            std::string error;
            auto asset = db.Load(TILLBROOK_SOURCE_DIR, k.kind, path, error);
            ASSERT_TRUE(asset) << path << ": " << error;
            // Kind returns a C string, so the text is compared and not the pointers.
            EXPECT_STREQ(asset->Kind(), k.kind) << path;
            if (sprites) {
                std::filesystem::path border = entry.path();
                border.replace_extension(".json");
                const auto* sprite = dynamic_cast<const Sprite*>(asset.get());
                ASSERT_NE(sprite, nullptr) << path;
                // Checked both ways: a picture with a border file must have a border, and one
                // without must have none. A shipped border file of four zeros would load but fail
                // here.
                EXPECT_EQ(std::filesystem::exists(border), !sprite->Border().IsZero()) << path;
            }
            ++files;
        }
        EXPECT_GT(files, 0) << k.folder;
    }
    std::string error;
    auto white = db.Load<Texture>("textures/white.png", error);
    ASSERT_TRUE(white) << error;
    // Pixel (1, 1) also shows that the picture is at least 2 x 2, since a read outside a texture
    // gives 0.
    EXPECT_EQ(white->PixelRgba(1, 1), 0xFFFFFFFFu);
    auto material = db.Load<Material>("materials/Default.json", error);
    ASSERT_TRUE(material) << error;
    EXPECT_EQ(material->Color(), Color::White());
    EXPECT_EQ(material->MainTexture(), white);  // the texture is the database's shared one
}

TEST(RenderAssets, MaterialAndSpriteFromTheFixturePackage) {
    std::string error;
    auto m = std::dynamic_pointer_cast<Material>(
        AssetDatabase::Instance().Load(kRenderPackage, "Material", "materials/Paint.json", error));
    ASSERT_TRUE(m) << error;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments; the same is done wherever a braced value is compared.
    EXPECT_EQ(m->Color(), (Color{0.5f, 0.5f, 1, 1}));
    ASSERT_TRUE(m->MainTexture());
    EXPECT_EQ(m->MainTexture()->PixelRgba(0, 0), 0xFF0000FFu);
    EXPECT_EQ(m->MainTexture()->PixelRgba(1, 1), 0xFFFFFF80u);

    // A clone is a material of its own but points to the same texture object, and its name gains "
    // (Instance)".
    auto clone = m->Clone();
    EXPECT_NE(clone, m);
    EXPECT_EQ(clone->MainTexture(), m->MainTexture());
    EXPECT_EQ(clone->AssetName(), "materials/Paint.json (Instance)");

    auto s = std::dynamic_pointer_cast<Sprite>(
        AssetDatabase::Instance().Load(kRenderPackage, "Sprite", "sprites/dot.png", error));
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->Texture()->Width(), 8);
    EXPECT_FLOAT_EQ(s->Rect().width, 8);
    // The sprite is 8 pixels wide and measures 0.08 units, which is 100 pixels a unit when loaded
    // from a package.
    EXPECT_FLOAT_EQ(s->Size().x, 0.08f);
    // A downloaded icon: lower-left pivot, 10 pixels a unit.
    auto icon = Sprite::Create(s->Texture(), {0, 0, 8, 4}, {0, 0}, 10);
    ASSERT_TRUE(icon);
    EXPECT_FLOAT_EQ(icon->Size().x, 0.8f);
    // Starting at x 4 with a width of 8, the rectangle would end at 12 on a texture 8 wide.
    EXPECT_EQ(Sprite::Create(s->Texture(), {4, 0, 8, 4}), nullptr);  // leaves the texture
    EXPECT_EQ(Sprite::FromTexture(nullptr), nullptr);

    EXPECT_FALSE(
        AssetDatabase::Instance().Load(kRenderPackage, "Texture", "textures/broken.png", error));
    EXPECT_NE(error.find("not an image"), std::string::npos) << error;
}

// Each expected text is a fragment looked for within the reason, so the wording around it may
// change. The package root is passed because mainTexture paths are resolved against it.
TEST(RenderAssets, BrokenMaterialsSayWhy) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"[1, 2]", "a material is a JSON object"},
        {"{\"colour\": \"#FFFFFF\"}", "unknown key \"colour\""},
        {"{\"color\": \"red\"}", "color: colour \"red\" is not \"#RRGGBB\""},
        {"{\"color\": [1, 1]}", "color: expected a colour"},
        {"{\"color\": [5, 0, 0]}", "color: colour channels are 0..1, got [5,0,0]"},
        {"{\"color\": [1, 1, 1, -0.5]}", "color: colour channels are 0..1"},
        {"{\"color\": [1, 0, 0], \"color\": [0, 1, 0]}",
         "json: duplicate key \"color\" at the top"},
        {"{\"mainTexture\": 3}", "mainTexture: expected a texture path"},
        {"{\"mainTexture\": \"textures/none.png\"}",
         "texture \"textures/none.png\": file not found"},
        {"{\"mainTexture\": \"../secret.png\"}", "texture \"../secret.png\""},
        {"{\"color\": ", "json:"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Material::Parse(c.text, kRenderPackage, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

// A sliced sprite takes its border from the .json beside its picture; a broken one says why
// and loads nothing.
TEST(RenderAssets, SpriteBordersComeFromTheFileBesideThePicture) {
    // The folder name is fixed, so what an earlier run left must go first: copy_file throws when
    // its target already exists.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "tillbrook-sprite-borders";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path picture = dir / "frame.png";
    // The cases below rely on this picture's size: a left and right border of 50 each must use up
    // its width, while 10 and 14 must leave a middle.
    std::filesystem::copy_file(
        std::filesystem::path(TILLBROOK_SOURCE_DIR) / "assets/sprites/button.png", picture);
    // Each call truncates the file and closes it before returning, so LoadFile sees exactly this
    // case's text.
    const auto border = [&](const char* text) { std::ofstream(dir / "frame.json") << text; };
    // Border values run left, bottom, right, top. The first row uses four different numbers so
    // that any two swapped sides show up.
    const struct {
        const char* text;
        const char* error;  // empty: loads
        SpriteBorder expect;
    } cases[] = {
        {R"({"border": [10, 12, 14, 16]})", "", {10, 12, 14, 16}},
        {R"({"border": [0, 0, 0, 0]})", "", {}},
        {R"({"border": [10, 12]})", "\"border\" must be [left, bottom, right, top]", {}},
        {R"({"border": ["a", 1, 1, 1]})", "\"border\" must be", {}},
        {R"({"edges": [1, 1, 1, 1]})", "\"border\" must be", {}},
        {R"({"border": [-1, 1, 1, 1]})", "leaves no middle", {}},
        {R"({"border": [50, 1, 50, 1]})", "leaves no middle", {}},
        {R"({"border": )", "frame.json: json:", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        border(c.text);
        std::string error;
        // The picture path is the same in every round, so LoadFile has to read the border file
        // anew each time for the results to differ.
        auto sprite = Sprite::LoadFile(picture, &error);
        if (*c.error) {
            EXPECT_EQ(sprite, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(sprite) << error;
        const SpriteBorder b = sprite->Border();
        EXPECT_EQ(b.left, c.expect.left);
        EXPECT_EQ(b.bottom, c.expect.bottom);
        EXPECT_EQ(b.right, c.expect.right);
        EXPECT_EQ(b.top, c.expect.top);
    }
    // The last case left broken JSON behind, which would refuse the load; the file must be gone,
    // not merely empty, to test a picture without one.
    std::filesystem::remove(dir / "frame.json");
    std::string error;
    auto plain = Sprite::LoadFile(picture, &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_TRUE(plain->Border().IsZero()) << "no border file: not sliced";
    std::filesystem::remove_all(dir);
}

// Names take the form "primitive:" plus the primitive's name; a bare "box" or an unknown name
// gives null. Naming a primitive and asking for it by type return the same object.
TEST(RenderMesh, PrimitivesByNameAndCompoundModels) {
    for (PrimitiveType t : {PrimitiveType::Box, PrimitiveType::Plane, PrimitiveType::Cylinder,
                            PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cone}) {
        const std::string name = "primitive:" + std::string(PrimitiveName(t));
        auto mesh = Mesh::Named(name);
        ASSERT_TRUE(mesh) << name;
        EXPECT_EQ(mesh, Mesh::Primitive(t));  // shared
        EXPECT_TRUE(mesh->IsPrimitive());
        EXPECT_EQ(mesh->Parts()[0].primitive, t);
    }
    EXPECT_EQ(Mesh::Named("primitive:teapot"), nullptr);
    EXPECT_EQ(Mesh::Named("box"), nullptr);
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Cylinder)->Bounds().Size(), (Vector3{1, 2, 1}));

    std::string error;
    auto cart = Mesh::Parse(R"({ "parts": [
        { "primitive": "box", "position": [0, 1, 0], "scale": [2, 1, 4], "color": "#FF0000" },
        { "primitive": "cylinder", "position": [1, 0.5, 1], "rotation": [0, 0, 90],
          "scale": [1, 0.2, 1] } ] })",
                            error);
    ASSERT_TRUE(cart) << error;
    ASSERT_EQ(cart->Parts().size(), 2u);
    EXPECT_FALSE(cart->IsPrimitive());
    EXPECT_EQ(cart->Parts()[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(cart->Parts()[1].color, Color::White());
    // The wheel lies on its side: 0.4 wide in x around 1, 1 high around 0.5.
    const MeshBounds b = cart->Bounds();
    // The box spans x -1..1, y 0.5..1.5, z -2..2. The cylinder, 1 x 2 x 1 scaled to 1 x 0.4 x 1
    // and turned about z, spans x 0.8..1.2, y 0..1, z 0.5..1.5. Together that is (-1, 0, -2) to
    // (1.2, 1.5, 2); the tolerance takes up rounding in the rotation.
    EXPECT_TRUE(Vector3::ApproxEqual(b.min, {-1, 0, -2}, 1e-4f)) << b.min.x << " " << b.min.y;
    EXPECT_TRUE(Vector3::ApproxEqual(b.max, {1.2f, 1.5f, 2}, 1e-4f)) << b.max.x << " " << b.max.y;
}

// The plain reader must give bit for bit what the JSON reader gives. An escape in the first
// key sends the same mesh through the JSON reader, which decodes it to the same key.
std::vector<MeshPart> PartsThroughJson(std::string text) {
    const size_t key = text.find("\"p");
    EXPECT_NE(key, std::string::npos);
    text.replace(key + 1, 1, "\\u0070");
    // The plain reader has to decline the escaped text; otherwise the comparison could hold its
    // result against itself.
    EXPECT_FALSE(Mesh::ReadPlainParts(text));
    std::string error;
    auto mesh = Mesh::Parse(text, error);
    EXPECT_TRUE(mesh) << error;
    // gtest's fatal checks need a function returning void, so failure is reported above and an
    // empty list returned, which then also fails the size check in ExpectSameParts.
    if (!mesh) return {};
    return {mesh->Parts().begin(), mesh->Parts().end()};
}

// Compares the raw bytes because == on floats takes -0 and 0 for equal, and a reader that lost the
// sign would go unnoticed. This needs types without padding, whose bytes would be arbitrary.
void ExpectSameParts(const std::vector<MeshPart>& a, const std::vector<MeshPart>& b) {
    // Fatal, since the loop indexes both lists by the size of the first. It leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].primitive, b[i].primitive);
        EXPECT_EQ(std::memcmp(&a[i].position, &b[i].position, sizeof(Vector3)), 0);
        EXPECT_EQ(std::memcmp(&a[i].rotation, &b[i].rotation, sizeof(Quaternion)), 0);
        EXPECT_EQ(std::memcmp(&a[i].scale, &b[i].scale, sizeof(Vector3)), 0);
        EXPECT_EQ(std::memcmp(&a[i].color, &b[i].color, sizeof(Color)), 0);
    }
}

// Beyond equal parts, this requires every shipped mesh to stay within what the plain reader
// accepts: a file that needs the JSON reader fails here even if it would load.
TEST(RenderMesh, PackageMeshesTakeThePlainReaderWithTheJsonReadersParts) {
    const std::filesystem::path folder =
        std::filesystem::path(TILLBROOK_SOURCE_DIR) / "assets" / "meshes";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const auto plain = Mesh::ReadPlainParts(text);
        ASSERT_TRUE(plain);
        ExpectSameParts(*plain, PartsThroughJson(text));
        ++files;
    }
    EXPECT_GT(files, 10u);
}

// A false row says only that the plain reader declines the text, not that the mesh is broken; an
// escaped key, for one, is declined and still parses. Accepted rows cover comments, exponents, -0,
// keys in another order and colours of three or four channels. Declined ones include repeated
// keys, "01", "1." and a number too large to hold.
TEST(RenderMesh, PlainReaderAgreesOrStepsAside) {
    const struct {
        const char* text;
        bool plain;  // the plain reader takes it
    } cases[] = {
        {R"({"primitive": "sphere"})", true},
        {"/* lead */ {\"parts\": [ // a box\n {\"primitive\": \"box\"} ] } // end", true},
        {R"({"parts": [{"primitive": "cone", "position": [-0, -1.5e2, 3E-1],
            "rotation": [0.1, -33.333333333, 1e-7], "scale": [0.5, 2, 1],
            "color": [0.25, 1, 0, 0.5]}]})",
         true},
        {R"({"parts": [{"color": "#12345678", "primitive": "capsule"},
                       {"primitive": "plane", "color": [1, 0.5, 0.25]}]})",
         true},
        {R"({"parts": [{"primitive": "box", "scale": [1, 2, 3, 4]}]})", false},
        {R"({"parts": [{"primitive": "box", "color": "red"}]})", false},
        {R"({"parts": [{"primitive": "box", "primitive": "cone"}]})", false},
        {R"({"parts": [{"primitive": "box"}], "parts": []})", false},
        {R"({"parts": [{"primitive": "box", "position": [01, 0, 0]}]})", false},
        {R"({"parts": [{"primitive": "box", "position": [1., 0, 0]}]})", false},
        {R"({"parts": [{"primitive": "box", "position": [1e999, 0, 0]}]})", false},
        {R"({"parts": [{"primitive": "box",}]})", false},
        {R"({"parts": [{"primitive": "box"}]} x)", false},
        {R"({"parts": [{"primitive": "box"}]} /* open)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto plain = Mesh::ReadPlainParts(c.text);
        EXPECT_EQ(bool(plain), c.plain);
        // Only accepted texts are compared; many of the declined ones would not parse through the
        // JSON reader either.
        if (plain) ExpectSameParts(*plain, PartsThroughJson(c.text));
    }
}

// Reasons inside a list name the place, such as parts[0].position, so the expected fragments
// include the index. An object with both "primitive" and "parts" gets the same reason as an empty
// one: a mesh takes one form or the other.
TEST(RenderMesh, BrokenMeshesSayWhy) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{}", "a mesh is"},
        {"{\"primitive\": \"teapot\"}", "primitive: expected box"},
        {"{\"parts\": []}", "parts: expected a list of one part or more"},
        {"{\"parts\": [{\"position\": [0, 0, 0]}]}", "parts[0].primitive: missing"},
        {"{\"parts\": [{\"primitive\": \"box\", \"position\": [0, 0]}]}",
         "parts[0].position: expected [x, y, z]"},
        {"{\"parts\": [{\"primitive\": \"box\", \"size\": 2}]}", "parts[0].size: unknown key"},
        {"{\"primitive\": \"box\", \"parts\": []}", "a mesh is"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Mesh::Parse(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
}  // namespace platform
