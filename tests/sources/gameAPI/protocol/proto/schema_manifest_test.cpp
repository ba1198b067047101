// The compiled schema against the manifest of its files, messages, fields and enumerations.
// The lite runtime has no descriptors, so the test reads protoc's descriptor set of the schema files.
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using google::protobuf::DescriptorProto;
using google::protobuf::EnumDescriptorProto;
using google::protobuf::FieldDescriptorProto;
using google::protobuf::FileDescriptorProto;
using google::protobuf::FileDescriptorSet;

// Manifest lines grouped by schema file, in declaration order.
using SchemaLines = std::map<std::string, std::vector<std::string>>;

// Each line is kept whole under the file named by the latest "file " line, and that line is stored
// too. Lines before the first one would land under an empty name. An unreadable path fails the
// check but still returns an empty map.
SchemaLines readManifest(const std::string& path) {
  SchemaLines lines;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::string line, file;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // For "file a.proto pkg" the next space is at index 12, so seven characters from index 5 give
    // "a.proto". With no second space the rest of the line is taken.
    if (line.rfind("file ", 0) == 0) file = line.substr(5, line.find(' ', 5) - 5);
    lines[file].push_back(line);
  }
  return lines;
}

// Types outside this list, such as sint32 or fixed64, become "unexpected", so their use surfaces
// as a line that differs from the manifest.
const char* scalarName(FieldDescriptorProto::Type type) {
  switch (type) {
    case FieldDescriptorProto::TYPE_DOUBLE: return "double";
    case FieldDescriptorProto::TYPE_FLOAT: return "float";
    case FieldDescriptorProto::TYPE_INT64: return "int64";
    case FieldDescriptorProto::TYPE_UINT64: return "uint64";
    case FieldDescriptorProto::TYPE_INT32: return "int32";
    case FieldDescriptorProto::TYPE_UINT32: return "uint32";
    case FieldDescriptorProto::TYPE_BOOL: return "bool";
    case FieldDescriptorProto::TYPE_STRING: return "string";
    case FieldDescriptorProto::TYPE_BYTES: return "bytes";
    default: return "unexpected";
  }
}

const char* labelName(FieldDescriptorProto::Label label) {
  switch (label) {
    case FieldDescriptorProto::LABEL_REQUIRED: return "required";
    case FieldDescriptorProto::LABEL_OPTIONAL: return "optional";
    default: return "repeated";
  }
}

// Renders a descriptor set in the manifest's line format, so that the two can be compared as plain
// text. The work is done in the constructor; the set must stay alive that long because mEnums
// points into it, while the lines are copies.
class SchemaDescription {
 public:
  explicit SchemaDescription(const FileDescriptorSet& set) {
    for (const FileDescriptorProto& file : set.file()) {
      // Enumerations of all files are indexed before any file is described, since a field's
      // default may need an enumeration declared in another file.
      for (const EnumDescriptorProto& e : file.enum_type()) mEnums[file.package() + "." + e.name()] = &e;
      for (const DescriptorProto& m : file.message_type()) {
        // describe() walks top-level declarations only, so a nested type would otherwise go
        // unnoticed.
        EXPECT_EQ(m.nested_type_size() + m.enum_type_size(), 0) << m.name() << " declares nested types";
      }
    }
    for (const FileDescriptorProto& file : set.file()) describe(file);
  }

  const SchemaLines& lines() const { return mLines; }

 private:
  void describe(const FileDescriptorProto& file) {
    std::vector<std::string>& out = mLines[file.name()];
    out.push_back("file " + file.name() + " " + file.package());
    // protoc leaves the syntax empty for proto2 files.
    EXPECT_EQ(file.syntax(), "") << file.name() << " is not proto2";
    EXPECT_EQ(file.options().optimize_for(), google::protobuf::FileOptions::LITE_RUNTIME) << file.name();
    for (const EnumDescriptorProto& e : file.enum_type()) {
      for (const auto& value : e.value()) {
        out.push_back("enum " + file.package() + "." + e.name() + " " + std::to_string(value.number()) + " " +
                      value.name());
      }
    }
    for (const DescriptorProto& m : file.message_type()) {
      const std::string name = file.package() + "." + m.name();
      out.push_back("message " + name);
      for (const FieldDescriptorProto& f : m.field()) {
        // A line reads like "field pkg.M 5 count optional int32 0". The full message name is
        // repeated so that a line still identifies its field when listed alone in a failure.
        out.push_back("field " + name + " " + std::to_string(f.number()) + " " + f.name() + " " +
                      labelName(f.label()) + " " + typeName(f) + " " + effectiveDefault(f));
      }
    }
  }

  static std::string typeName(const FieldDescriptorProto& f) {
    if (f.type() == FieldDescriptorProto::TYPE_MESSAGE || f.type() == FieldDescriptorProto::TYPE_ENUM) {
      return f.type_name().substr(1);  // without the leading "."
    }
    return scalarName(f.type());
  }

  // What an unset field reads: the written default, else the type's zero or the first enum value.
  std::string effectiveDefault(const FieldDescriptorProto& f) const {
    // Lists and submessages have no default value to compare, so a dash holds the column.
    if (f.label() == FieldDescriptorProto::LABEL_REPEATED || f.type() == FieldDescriptorProto::TYPE_MESSAGE) {
      return "-";
    }
    switch (f.type()) {
      case FieldDescriptorProto::TYPE_ENUM: {
        auto found = mEnums.find(f.type_name().substr(1));
        if (found == mEnums.end() || found->second->value_size() == 0) return "unknown enumeration";
        const EnumDescriptorProto& e = *found->second;
        // In proto2 an unset enumeration reads as its first declared value, which need not be 0.
        if (!f.has_default_value()) return std::to_string(e.value(0).number());
        // The descriptor stores an enumeration default by name, while the manifest line carries
        // the number.
        for (const auto& value : e.value()) {
          if (value.name() == f.default_value()) return std::to_string(value.number());
        }
        return "unknown value " + f.default_value();
      }
      case FieldDescriptorProto::TYPE_STRING:
      case FieldDescriptorProto::TYPE_BYTES:
        // The quotes keep an empty default visible.
        return "\"" + f.default_value() + "\"";
      case FieldDescriptorProto::TYPE_BOOL:
        return f.has_default_value() ? f.default_value() : "false";
      default:
        return f.has_default_value() ? f.default_value() : "0";
    }
  }

  std::map<std::string, const EnumDescriptorProto*> mEnums;
  SchemaLines mLines;
};

std::string listed(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (const std::string& line : lines) out << "\n  " << line;
  return out.str();
}

TEST(SchemaManifest, DescriptorSetMatchesTheManifest) {
  FileDescriptorSet set;
  std::ifstream in(ZEV_SCHEMA_DESCRIPTOR_SET, std::ios::binary);
  ASSERT_TRUE(set.ParseFromIstream(&in)) << "cannot read " << ZEV_SCHEMA_DESCRIPTOR_SET;
  // The lines are copied out before the temporary description is destroyed; binding a reference
  // here would leave it dangling.
  const SchemaLines actual = SchemaDescription(set).lines();
  const SchemaLines expected =
      readManifest(std::string(ZEV_TEST_SOURCE_DIR) + "/tests/sources/gameAPI/protocol/proto/schema_manifest.txt");

  // The union of both sides' names lets a file absent from either side be noticed.
  std::set<std::string> files;
  for (const auto& [file, lines] : actual) files.insert(file);
  for (const auto& [file, lines] : expected) files.insert(file);
  for (const std::string& file : files) {
    const auto a = actual.find(file);
    const auto e = expected.find(file);
    // These two must stop the test, because the iterators are dereferenced below.
    ASSERT_TRUE(a != actual.end()) << file << " is in the manifest but not in the schema";
    ASSERT_TRUE(e != expected.end()) << file << " is in the schema but not in the manifest";
    // Sets ignore order and repeats, leaving pure differences in content. A changed default shows
    // up twice, with the old line missing and the new one unexpected.
    const std::set<std::string> have(a->second.begin(), a->second.end());
    const std::set<std::string> want(e->second.begin(), e->second.end());
    std::vector<std::string> missing, unexpected;
    for (const std::string& line : want) {
      if (!have.count(line)) missing.push_back(line);
    }
    for (const std::string& line : have) {
      if (!want.count(line)) unexpected.push_back(line);
    }
    EXPECT_TRUE(missing.empty()) << file << ": in the manifest, not in the schema:" << listed(missing);
    EXPECT_TRUE(unexpected.empty()) << file << ": in the schema, not in the manifest:" << listed(unexpected);
    if (missing.empty() && unexpected.empty()) {
      // Comparing the vectors catches what the sets hide: reordered or repeated lines. It runs
      // only when the content agrees, so that a content difference is not reported again as an
      // order problem.
      EXPECT_EQ(a->second, e->second) << file << ": declaration order differs";
    }
  }
}

}  // namespace
