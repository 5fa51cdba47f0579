// JSON <-> value slots: what `call` reads from the command line and prints.
#include "api/json/JsonValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "api/UIPSKernel.h"
#include "api/UIPSQuillfern.h"

using namespace pelvane;
using namespace pelvane::json;

namespace {

// Reads `text` into a fresh slot of T's type and writes it back.
template <class T>
Json roundTrip(const std::string& text) {
  // makeSlot gives storage for one value of the type. "v" is the path that error messages begin
  // with.
  const TypeInfo& type = typeOf<T>();
  Slot slot = makeSlot(type);
  readJson(type, Json::parse(text), slot.get(), "v");
  return writeJson(type, slot.get());
}

// Written in the shape writeJson prints, so that reading and writing it back must give the same
// JSON. It covers non-ASCII text, a null dateTime, a null array element, INT32_MIN, a variant
// array and two kinds of index.
const char* const kVariable = R"({
  "VariableID": 40001,
  "VariableProfile": "~Temperature",
  "VariableCustomProfile": "Grüße €",
  "VariableCustomAction": 65535,
  "VariableUpdated": "2024-05-01T12:30:00.000+02:00",
  "VariableChanged": null,
  "VariableValue": {
    "ValueIndex": null,
    "ValueType": "vtArray",
    "ValueBoolean": false,
    "ValueInteger": 0,
    "ValueFloat": 0.0,
    "ValueString": "",
    "ValueVariant": null,
    "ValueArray": [
      {"ValueIndex": {"IndexType": "itInt", "IndexInt": 0, "IndexStr": ""},
       "ValueType": "vtFloat", "ValueBoolean": false, "ValueInteger": 0, "ValueFloat": -21.5,
       "ValueString": "", "ValueVariant": 7, "ValueArray": []},
      {"ValueIndex": {"IndexType": "itStr", "IndexInt": 0, "IndexStr": "key"},
       "ValueType": "vtArray", "ValueBoolean": true, "ValueInteger": -2147483648,
       "ValueFloat": 0.0, "ValueString": "inner", "ValueVariant": ["a", true],
       "ValueArray": [null]}
    ]
  },
  "VariableIsBinary": true
})";

}  // namespace

TEST(JsonValues, NestedRecordSurvivesTheRoundTrip) {
  const TypeInfo& type = typeOf<TIPSVariable>();
  Slot slot = makeSlot(type);
  readJson(type, Json::parse(kVariable), slot.get(), "v");

  // The values reach the C++ record, not just the JSON.
  const auto& variable = *static_cast<std::unique_ptr<TIPSVariable>*>(slot.get());
  ASSERT_TRUE(variable);
  EXPECT_EQ(variable->VariableCustomProfile, u"Grüße €");
  // A dateTime keeps its text as given, offset included.
  EXPECT_EQ(variable->VariableUpdated->Text, "2024-05-01T12:30:00.000+02:00");
  EXPECT_FALSE(variable->VariableChanged);
  ASSERT_EQ(variable->VariableValue->ValueArray.size(), 2u);
  const TIPSVarValue& second = *variable->VariableValue->ValueArray[1];
  EXPECT_EQ(second.ValueIndex->IndexType, itStr);
  EXPECT_EQ(second.ValueIndex->IndexStr, u"key");
  EXPECT_EQ(second.ValueInteger, INT32_MIN);
  EXPECT_EQ(second.ValueVariant, Variant::array({Variant::string(u"a"), Variant::boolean(true)}));
  ASSERT_EQ(second.ValueArray.size(), 1u);
  // A null element stays null in the record rather than becoming an empty value.
  EXPECT_EQ(second.ValueArray[0], nullptr);

  // Both sides are parsed, so the whitespace in the text does not matter.
  EXPECT_EQ(writeJson(type, slot.get()), Json::parse(kVariable));
}

TEST(JsonValues, MissingPropertiesKeepTheirZeroValue) {
  // Every property is printed, and the ones left out of the input print their zero values.
  EXPECT_EQ(roundTrip<TQuillfernSettings>(R"({"SMTPPort": 25})"), Json::parse(R"({
    "Sender": "", "SMTPHost": "", "SMTPPort": 25, "User": "", "Pass": "",
    "POP3Auth": false, "POP3Host": "", "PSScript": "", "PSTime": 0})"));
}

TEST(JsonValues, InputAcceptsXmlNamesOrdinalsAndNulls) {
  // XML property name "Name" for Name_, printed under the declared name.
  EXPECT_EQ(roundTrip<TIPSTimer>(R"({"Name": "t1", "Running": true})")["Name_"], "t1");
  // An ordinal is accepted on input, and 6 is the seventh and last member. The name is what gets
  // printed.
  EXPECT_EQ(roundTrip<TIPSObjectType>("6"), "otLink");
  // A null record prints as null, while a null list reads as an empty list and prints as [].
  EXPECT_EQ(roundTrip<TIPSObject>("null"), nullptr);
  EXPECT_EQ(roundTrip<TIPSIDs>("null"), Json::array());
  EXPECT_EQ(roundTrip<TStringArray>(R"(["a", ""])"), Json::parse(R"(["a", ""])"));
  // The top of the uint32_t range round-trips exactly.
  EXPECT_EQ(roundTrip<uint32_t>("4294967295"), 4294967295u);
}

TEST(JsonValues, VariantsKeepTheirType) {
  struct Case {
    const char* json;
    Variant value;
    const char* printed;  // null: printed as given
  };
  // Plain JSON gives null, boolean, Int, Double, String or array. 5000000000 does not fit an int,
  // so it reads as Long and prints in the tagged form. The other types need the {"type", "value"}
  // form, and a tagged Null prints as plain null.
  const Case cases[] = {
      {"null", Variant(), nullptr},
      {"true", Variant::boolean(true), nullptr},
      {"-7", Variant::integer(Variant::Type::Int, -7), nullptr},
      {"5000000000", Variant::integer(Variant::Type::Long, 5000000000),
       R"({"type": "Long", "value": 5000000000})"},
      {"2.5", Variant::real(Variant::Type::Double, 2.5), nullptr},
      {R"("x")", Variant::string(u"x"), nullptr},
      {R"([1, ["y"]])",
       Variant::array(
           {Variant::integer(Variant::Type::Int, 1), Variant::array({Variant::string(u"y")})}),
       nullptr},
      {R"({"type": "Short", "value": -3})", Variant::integer(Variant::Type::Short, -3), nullptr},
      {R"({"type": "UShort", "value": 65535})", Variant::integer(Variant::Type::UShort, 65535),
       nullptr},
      {R"({"type": "Float", "value": 1.5})", Variant::real(Variant::Type::Float, 1.5), nullptr},
      {R"({"type": "Date", "value": 1700000000000})", Variant::date(1700000000000), nullptr},
      {R"({"type": "Bytes", "value": [0, 255]})", Variant::bytes({0, 255}), nullptr},
      {R"({"type": "Null"})", Variant::null(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Variant v;
    readJson(typeOf<Variant>(), Json::parse(c.json), &v, "v");
    EXPECT_EQ(v, c.value);
    // When printed is null, the output must equal the input.
    EXPECT_EQ(writeJson(typeOf<Variant>(), &v), Json::parse(c.printed ? c.printed : c.json));
  }
}

TEST(JsonValues, ValuesThatDoNotFitAreRejectedWithTheirPlace) {
  struct Case {
    const TypeInfo& type;
    const char* json;
    const char* message;
  };
  // Each message must appear somewhere in the error. Messages start with the path, such as "v",
  // "v[1]" or "v.VariableValue.ValueArray[0].ValueInteger", so the place of a nested failure is
  // named. Numbers out of range name the XML schema type, and a property given under both its XML
  // name and its declared name is rejected.
  const Case cases[] = {
      {typeOf<uint16_t>(), "-1", "v: -1 is out of range for unsignedShort"},
      {typeOf<uint16_t>(), "65536", "v: 65536 is out of range for unsignedShort"},
      {typeOf<int32_t>(), "2147483648", "out of range for int"},
      {typeOf<uint32_t>(), "-1", "out of range for unsignedInt"},
      {typeOf<int32_t>(), "1.5", "v: expected int, got 1.5"},
      {typeOf<bool>(), "1", "v: expected true or false, got 1"},
      {typeOf<std::u16string>(), "5", "v: expected a string, got 5"},
      {typeOf<double>(), R"("1")", "expected a number"},
      {typeOf<TXSDateTime>(), "5", "expected a dateTime text or null"},
      {typeOf<TIPSObjectType>(), R"("otNothing")",
       R"("otNothing" is not a member of TIPSObjectType)"},
      {typeOf<TIPSObjectType>(), "7", "out of range for an ordinal of TIPSObjectType"},
      {typeOf<TIPSIDs>(), "{}", "expected an array (TIPSIDs)"},
      {typeOf<TIPSIDs>(), "[1, -2]", "v[1]: -2 is out of range"},
      {typeOf<TIPSObject>(), "[]", "expected a TIPSObject object or null"},
      {typeOf<TIPSObject>(), R"({"Nope": 1})", R"(TIPSObject has no property "Nope")"},
      {typeOf<TIPSTimer>(), R"({"Name_": "a", "Name": "b"})", "property Name_ given twice"},
      {typeOf<TIPSVariable>(), R"({"VariableValue": {"ValueArray": [{"ValueInteger": "1"}]}})",
       "v.VariableValue.ValueArray[0].ValueInteger: expected int"},
      {typeOf<Variant>(), R"({"type": "Short", "value": 40000})", "v.value: 40000 is out of range"},
      {typeOf<Variant>(), R"({"type": "Nope"})", R"(unknown variant type "Nope")"},
      {typeOf<Variant>(), R"({"type": "Int", "value": 1, "x": 2})", "expected a variant"},
      {typeOf<Variant>(), R"({"type": "Bytes", "value": [256]})",
       "v.value[0]: 256 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Slot slot = makeSlot(c.type);
    try {
      readJson(c.type, Json::parse(c.json), slot.get(), "v");
      // Reached only when readJson did not throw.
      ADD_FAILURE() << "accepted";
    } catch (const ValueError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Reading and printing recurse per level, so the depth is checked before a
// text is parsed; brackets inside strings do not nest.
TEST(JsonValues, NestingIsBoundedBeforeParsing) {
  // Makes depth opening brackets, the given inner text, then depth closing brackets. nested(2,
  // "x") is "[[x]]".
  const auto nested = [](std::size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
  };
  // Exactly the limit is accepted, and it prints back unchanged.
  const std::string deepest = nested(kMaxJsonDepth);
  Variant v;
  readJson(typeOf<Variant>(), parseJson(deepest), &v, "v");
  EXPECT_EQ(writeJson(typeOf<Variant>(), &v).dump(), deepest);
  // The limit minus one array levels, plus one object level, is still within the limit. The
  // brackets and braces inside the string are not counted.
  EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth - 1, R"({"a": "[[[[{{{{\"[[["})")));

  // Each text is one level too deep: one beyond the limit, far beyond it, unclosed, an object
  // inside the deepest array, and an outer array whose closing bracket inside a string does not
  // close anything. The text that is never closed still gets the depth error rather than a syntax
  // error.
  for (const std::string& text :
       {nested(kMaxJsonDepth + 1), nested(12000), std::string(12000, '['),
        nested(kMaxJsonDepth, "{}"), "[" + nested(kMaxJsonDepth, "") + "\"]\"]"}) {
    SCOPED_TRACE(text.substr(0, 40));
    try {
      parseJson(text);
      ADD_FAILURE() << "parsed";
    } catch (const ValueError& e) {
      // The exact message, not a substring.
      EXPECT_STREQ(e.what(), "nested deeper than 100 levels");
    }
  }
}

// JSON has no not-a-number and no infinities: they are printed as the texts
// SOAP gives them and read back from them, so that no value is lost.
TEST(JsonValues, NonFiniteDoublesAreTexts) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* argument;
    double value;
    const char* printed;
  };
  // Not-a-number and the infinities are accepted as texts in either case and printed in capitals.
  // 1e-400 underflows to a zero that keeps its sign, and the largest double prints with an
  // explicit exponent.
  const Case doubles[] = {
      {R"("NaN")", kNaN, R"("NaN")"},
      {R"("nan")", kNaN, R"("NaN")"},
      {R"("INF")", kInf, R"("INF")"},
      {R"("-inf")", -kInf, R"("-INF")"},
      {"1e-400", 0.0, "0.0"},
      {"-1e-400", -0.0, "-0.0"},
      {"1.7976931348623157e308", 1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const Case& c : doubles) {
    SCOPED_TRACE(c.argument);
    // Starts at 1, so that a read leaving v untouched cannot pass the zero cases.
    double v = 1;
    readArgument(typeOf<double>(), c.argument, &v, "v");
    // Equal, or both not-a-number; and of the same sign, which -0.0 == 0.0 hides.
    EXPECT_TRUE(v == c.value || (std::isnan(v) && std::isnan(c.value))) << v;
    // Needed because -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value));
    EXPECT_EQ(writeJson(typeOf<double>(), &v).dump(), c.printed);
  }

  // Variants keep their type: a plain text is a String.
  const struct {
    // Variant cases: the tagged form carries the non-finite text, and the printed form is the
    // compact dump.
    const char* argument;
    Variant value;
    const char* printed;
  } variants[] = {
      {R"({"type": "Double", "value": "-INF"})", Variant::real(Variant::Type::Double, -kInf),
       R"({"type":"Double","value":"-INF"})"},
      {R"({"type": "Float", "value": "inf"})", Variant::real(Variant::Type::Float, kInf),
       R"({"type":"Float","value":"INF"})"},
      {R"("INF")", Variant::string(u"INF"), R"("INF")"},
  };
  for (const auto& c : variants) {
    SCOPED_TRACE(c.argument);
    Variant v;
    readArgument(typeOf<Variant>(), c.argument, &v, "v");
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(writeJson(typeOf<Variant>(), &v).dump(), c.printed);
  }
  Variant nan;
  // Tested apart because not-a-number never compares equal, so it is checked with isnan instead.
  readArgument(typeOf<Variant>(), R"({"type": "Double", "value": "NaN"})", &nan, "v");
  ASSERT_EQ(nan.type(), Variant::Type::Double);
  EXPECT_TRUE(std::isnan(nan.asReal()));
  EXPECT_EQ(writeJson(typeOf<Variant>(), &nan).dump(), R"({"type":"Double","value":"NaN"})");
}

// A typo beside a password must not print the password: the parser's quote
// of what it last read is left out, its line and column stay.
TEST(JsonValues, ASyntaxErrorQuotesNothingItRead) {
  // \q is not a valid JSON escape, so parsing fails right after reading the password text.
  Slot slot = makeSlot(typeOf<TQuillfernSettings>());
  try {
    readArgument(typeOf<TQuillfernSettings>(), R"({"Pass": "S3cretPW-42\q"})", slot.get(), "s");
    FAIL() << "accepted";
  } catch (const ValueError& e) {
    const std::string message = e.what();
    // No part of the password may appear in the message.
    EXPECT_EQ(message.find("S3cretPW"), std::string::npos) << message;
    EXPECT_NE(message.find("line 1, column"), std::string::npos) << message;
  }
}

// Whatever is wrong with an argument, the one error names where.
TEST(JsonValues, EveryArgumentErrorIsAValueErrorNamingThePlace) {
  // Every failure must be a ValueError whose message starts with the path and the reason, whether
  // it is a syntax error, an overflow, too deep a nesting, a bad non-finite text or a character
  // XML cannot carry.
  struct Case {
    const TypeInfo& type;
    std::string text;
    std::string message;
  };
  // Empty text and truncated text are both syntax errors. Numbers beyond the double range are
  // named with their text. 200 brackets fail on depth before the target type is looked at. Control
  // characters, U+FFFE and U+FFFF are refused wherever they sit, and nested places are named, such
  // as "v[1][1]".
  const Case cases[] = {
      {typeOf<int32_t>(), "[1,", "v: not valid JSON ("},
      {typeOf<int32_t>(), "", "v: not valid JSON ("},
      {typeOf<int32_t>(), "1e400", "v: number 1e400 is beyond the range of a double"},
      {typeOf<Variant>(), "[1, -1e999]", "v: number -1e999 is beyond the range of a double"},
      {typeOf<int32_t>(), std::string(200, '['), "v: nested deeper than 100 levels"},
      {typeOf<double>(), R"("Infinity")",
       R"(v: expected a number, "NaN", "INF" or "-INF", got "Infinity")"},
      {typeOf<std::u16string>(), R"("a\u001bb")", "v: character U+001B cannot be sent in XML"},
      {typeOf<std::u16string>(), R"("\u0000")", "v: character U+0000 cannot be sent in XML"},
      {typeOf<std::u16string>(), "\"\xef\xbf\xbe\"", "v: character U+FFFE cannot be sent in XML"},
      {typeOf<TIPSTimer>(), R"({"Name": "\u0008"})",
       "v.Name: character U+0008 cannot be sent in XML"},
      {typeOf<Variant>(), R"([1, ["ok", "\uffff"]])",
       "v[1][1]: character U+FFFF cannot be sent in XML"},
      {typeOf<TXSDateTime>(), R"("2024\u0007")", "v: character U+0007 cannot be sent in XML"},
      {typeOf<uint16_t>(), "-1", "v: -1 is out of range for unsignedShort"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    Slot slot = makeSlot(c.type);
    try {
      readArgument(c.type, c.text, slot.get(), "v");
      ADD_FAILURE() << "accepted";
    } catch (const ValueError& e) {
      // starts_with, so the path must come first in the message.
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
  // What XML can carry is taken, C1 controls and characters beyond U+FFFF too.
  std::u16string text;
  // Tab, newline, carriage return, the C1 control U+0085, a surrogate pair forming U+1F600, and
  // U+FFFD are all accepted. The pair is stored as its two UTF-16 units.
  readArgument(typeOf<std::u16string>(), R"("\t\n\r\u0085\ud83d\ude00\ufffd")", &text, "v");
  EXPECT_EQ(text, u"\t\n\r\u0085\U0001F600\uFFFD");
}
