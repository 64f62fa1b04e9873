#!/usr/bin/env python3
"""Table validation and output rules of tools/entitygen."""

import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.environ.get("ENTITYGEN_DIR", os.path.join(HERE, "..", "..", "tools", "entitygen")))
import entitygen  # noqa: E402


def flag(cls, ns="Core.Test", **extra):
    d = {"namespace": ns, "class": cls, "kind": "flag", "prefix": "is"}
    d.update(extra)
    return d


def data(cls, cpp_type="int", ns="Core.Test", **extra):
    d = {"namespace": ns, "class": cls, "kind": "data", "fields": [{"name": "value", "type": cpp_type}]}
    d.update(extra)
    return d


class Run:
    def __init__(self, tables):
        self.dir = tempfile.TemporaryDirectory()
        self.tables = os.path.join(self.dir.name, "tables")
        self.out = os.path.join(self.dir.name, "out")
        os.makedirs(self.tables)
        os.makedirs(self.out)
        for name, content in tables.items():
            with open(os.path.join(self.tables, name), "w", encoding="utf-8") as f:
                f.write(content if isinstance(content, str) else json.dumps(content))

    def __call__(self):
        err = io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
            self.code = entitygen.main(["--tables", self.tables, "--out", self.out])
        self.errors = err.getvalue()
        return self

    def read(self, rel):
        with open(os.path.join(self.out, rel), encoding="utf-8") as f:
            return f.read()

    def close(self):
        self.dir.cleanup()


def generate(tables):
    run = Run(tables)
    return run()


class ValidationTest(unittest.TestCase):
    def assertProblem(self, tables, file_name, field, words):
        run = generate(tables)
        try:
            self.assertEqual(run.code, 1, run.errors)
            wanted = "%s: %s" % (os.path.join(run.tables, file_name), field)
            lines = [line for line in run.errors.splitlines() if line.startswith(wanted)]
            self.assertTrue(lines, "no problem reported for %s in:\n%s" % (wanted, run.errors))
            self.assertIn(words, lines[0])
            self.assertEqual(os.listdir(run.out), [], "nothing may be written when a table is invalid")
        finally:
            run.close()

    def test_each_fault_names_its_file_and_field(self):
        cases = [
            ("invalid JSON", {"test.json": '{"context": "Test",\n "components": [}'}, "test.json", "line 2 column", "invalid JSON"),
            ("context and file name disagree", {"other.json": {"context": "Test", "components": [flag("AComponent")]}},
             "other.json", "context", "test.json"),
            ("unknown key", {"test.json": {"context": "Test", "components": [dict(flag("AComponent"), color="red")]}},
             "test.json", "components[0].color", "unknown key"),
            ("unknown kind", {"test.json": {"context": "Test", "components": [dict(flag("AComponent"), kind="tag")]}},
             "test.json", "components[0].kind", "data"),
            ("undeclared field type", {"test.json": {"context": "Test", "components": [data("AComponent", "glm::vec3")]}},
             "test.json", "components[0].fields[0].type", "glm::vec3"),
            ("forward-declared class held by value", {"test.json": {
                "context": "Test", "forwardDeclarations": [{"kind": "class", "name": "platform::scene::Transform"}],
                "components": [data("AComponent", "platform::scene::Transform")]}},
             "test.json", "components[0].fields[0].type", "pointer"),
            ("flag with fields", {"test.json": {"context": "Test", "components": [
                dict(flag("AComponent"), fields=[{"name": "value", "type": "int"}])]}},
             "test.json", "components[0].fields", "no fields"),
            ("unknown flag prefix", {"test.json": {"context": "Test", "components": [flag("AComponent", prefix="was")]}},
             "test.json", "components[0].prefix", "isStatic"),
            ("listener name off the rule", {"test.json": {"context": "Test", "components": [
                data("MoneyComponent", event={"type": "self", "listener": "IMoneyObserver"})]}},
             "test.json", "components[0].event.listener", "IMoneyListener"),
            ("any-event on data", {"test.json": {"context": "Test", "components": [
                data("MoneyComponent", event={"type": "any", "listener": "IAnyMoneyListener"})]}},
             "test.json", "components[0].event.type", "flag"),
            ("duplicate cleanup order", {"test.json": {"context": "Test", "components": [
                flag("AComponent", cleanup={"action": "remove", "order": 1}),
                flag("BComponent", cleanup={"action": "destroy", "order": 1})]}},
             "test.json", "components[1].cleanup.order", "taken by A"),
            ("gap in cleanup orders", {"test.json": {"context": "Test", "components": [
                flag("AComponent", cleanup={"action": "remove", "order": 2})]}},
             "test.json", "components", "1..1"),
            ("unknown cleanup action", {"test.json": {"context": "Test", "components": [
                flag("AComponent", cleanup={"action": "clear", "order": 1})]}},
             "test.json", "components[0].cleanup.action", "destroy"),
            ("savable float", {"test.json": {"context": "Test", "components": [data("AComponent", "float", savable=True)]}},
             "test.json", "components[0].savable", "int or bool"),
            ("names equal but for case", {"test.json": {"context": "Test", "components": [
                flag("AbcComponent"), flag("ABCComponent")]}},
             "test.json", "components[1].class", "taken by"),
            ("accessor clashes with the framework", {"test.json": {"context": "Test", "components": [
                data("ContextComponent")]}},
             "test.json", "components[0].class", "context"),
        ]
        for label, tables, file_name, field, words in cases:
            with self.subTest(label):
                self.assertProblem(tables, file_name, field, words)

    def test_shared_component_must_agree_and_name_its_interface(self):
        shared = data("HashCodeComponent", ns="Core.Common",
                      entityInterface={"name": "IHashCodeEntity", "include": "entity/hash_code_entity.h"})
        self.assertProblem({"one.json": {"context": "One", "components": [shared]},
                            "two.json": {"context": "Two", "components": [dict(shared, fields=[{"name": "value", "type": "bool"}])]}},
                           "two.json", "components[0]", "defined differently")
        bare = data("HashCodeComponent", ns="Core.Common")
        self.assertProblem({"one.json": {"context": "One", "components": [bare]},
                            "two.json": {"context": "Two", "components": [bare]}},
                           "one.json", "components[0].entityInterface", "IHashCodeEntity")


class OutputTest(unittest.TestCase):
    def test_indices_follow_full_type_names_ignoring_case(self):
        run = generate({"analytic.json": {"context": "Analytic", "components": [
            data("AppMetricaGameLevelFinishEventComponent", ns="Core.Analytics"),
            data("ApplicationPauseEngineEventComponent", ns="Core.Analytics"),
            data("ApplicationFocusEngineEventComponent", ns="Core.Analytics"),
            flag("ReadyComponent", ns="Core.Analytics", event={"type": "self", "listener": "IReadyListener"}),
            flag("AaaComponent", ns="Zed")]}})
        try:
            self.assertEqual(run.code, 0, run.errors)
            lookup = run.read("analytic/analytic_components_lookup.h")
            order = [line.split()[3] for line in lookup.splitlines() if "static constexpr int" in line and "Total" not in line]
            # The listener has no namespace, so "ReadyListenerComponent" sorts after "Core.…" and before "Zed.…".
            self.assertEqual(order, ["ApplicationFocusEngineEvent", "ApplicationPauseEngineEvent",
                                     "AppMetricaGameLevelFinishEvent", "Ready", "ReadyListener", "Aaa"])
        finally:
            run.close()

    def test_every_generated_file_carries_the_header_and_stale_ones_go(self):
        tables = {"test.json": {"context": "Test", "components": [flag("AComponent")]}}
        run = Run(tables)
        try:
            os.makedirs(os.path.join(run.out, "test"))
            stale = os.path.join(run.out, "test", "test_old.h")
            kept = os.path.join(run.out, "test", "notes.h")
            with open(stale, "w") as f:
                f.write(entitygen.HEADER_LINE + "\n")
            with open(kept, "w") as f:
                f.write("// written by hand\n")
            self.assertEqual(run().code, 0, run.errors)
            self.assertFalse(os.path.exists(stale))
            self.assertTrue(os.path.exists(kept))
            for name in os.listdir(os.path.join(run.out, "test")):
                if name != "notes.h":
                    with open(os.path.join(run.out, "test", name), encoding="utf-8") as f:
                        self.assertEqual(f.readline().rstrip("\n"), entitygen.HEADER_LINE, name)
        finally:
            run.close()

    def test_generation_is_deterministic(self):
        tables = {"test.json": {"context": "Test", "components": [
            data("MoneyComponent", event={"type": "self", "listener": "IMoneyListener"}),
            flag("DoneComponent", cleanup={"action": "remove", "order": 1})]}}
        first, second = generate(tables), generate(tables)
        try:
            for name in sorted(os.listdir(os.path.join(first.out, "test"))):
                self.assertEqual(first.read("test/" + name), second.read("test/" + name), name)
        finally:
            first.close()
            second.close()


if __name__ == "__main__":
    unittest.main()
