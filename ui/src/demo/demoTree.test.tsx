import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { demoTree, moveDemoNode, type DemoNode } from "./demoTree";
import { TreeDemoPage } from "./TreeDemoPage";

const shape = (tree: readonly DemoNode[]): string =>
  tree.map((node) => (node.children ? `${node.id}[${shape(node.children)}]` : node.id)).join(" ");

const start = shape(demoTree);

describe("moveDemoNode", () => {
  it.each([
    // notes.md up onto plant-catalog.json, 30 px to the right: clamped to the target's depth, before it
    ["notes", "catalog", 3, false, "projects[atlas[brief research[interviews survey] mockups] garden[notes catalog]] writing[shape ideas[seeds]] welcome"],
    // product-brief.md down onto Research: after Research and its contents
    ["brief", "research", 2, true, "projects[atlas[research[interviews survey] brief mockups] garden[catalog notes]] writing[shape ideas[seeds]] welcome"],
    // seeds.md onto welcome.txt at depth 0: into the root list after it
    ["seeds", "welcome", 0, true, "projects[atlas[brief research[interviews survey] mockups] garden[catalog notes]] writing[shape ideas[]] welcome seeds"],
    // welcome.txt up onto seeds.md asking for depth 1: into Writing, the nearest folder at depth 0, at its end
    ["welcome", "seeds", 1, false, "projects[atlas[brief research[interviews survey] mockups] garden[catalog notes]] writing[shape ideas[seeds] welcome]"],
    // interviews.md onto catalog at depth 1: into Projects, at the end since the target is not in that list
    ["interviews", "catalog", 1, true, "projects[atlas[brief research[survey] mockups] garden[catalog notes] interviews] writing[shape ideas[seeds]] welcome"],
  ])("%s onto %s at depth %i (after %s)", (dragged, target, depth, after, expected) => {
    expect(shape(moveDemoNode(demoTree, dragged, target, depth, after))).toBe(expected);
  });

  it.each([
    ["welcome", "welcome", 0, true],
    ["welcome", "nothing", 0, true],
    ["atlas", "interviews", 2, true],
  ])("%s onto %s changes nothing", (dragged, target, depth, after) => {
    expect(shape(moveDemoNode(demoTree, dragged, target, depth, after))).toBe(start);
  });
});

describe("TreeDemoPage", () => {
  const titles = () => Array.from(document.querySelectorAll(".tree-row-title")).map((element) => element.textContent);

  it("opens with every folder open and toggles folders with their chevrons", () => {
    render(<TreeDemoPage />);
    expect(titles()).toHaveLength(15);
    fireEvent.click(screen.getByRole("button", { name: "Collapse Projects" }));
    expect(titles()).toEqual(["Projects", "Writing", "the-shape-of-things.md", "Ideas", "seeds.md", "welcome.txt"]);
    fireEvent.click(screen.getByRole("button", { name: "Expand Projects" }));
    fireEvent.click(screen.getByRole("button", { name: "Collapse Research" }));
    fireEvent.click(screen.getByRole("button", { name: "Reset tree" }));
    expect(titles()).toHaveLength(15);
  });
});
