# A turtle in its own shape with the tracer off: the field shows it where
# the program last called update(), and only there. Waits for a line on
# stdin after each step.
import sys
import turtle

screen = turtle.Screen()
screen.tracer(0)
block = turtle.Turtle(shape="square")
block.fillcolor("red")
block.shapesize(2, 4)          # 40 across, 80 along its heading
block.penup()
block.goto(-100, 100)
block.setheading(90)           # along is north
screen.update()
for step in ("shown", "moved", "updated"):
    if step == "moved":
        block.goto(100, -100)
    elif step == "updated":
        screen.update()
    print(step, flush=True)
    sys.stdin.readline()
