# Ten red blocks, each moving a unit up or down in its turn, with the tracer
# off and update() after each step, until stdin closes; then it prints how
# many steps it made and how often the field drew the blocks again.
import json
import sys
import threading
import time
import turtle

screen = turtle.Screen()
screen.tracer(0)
blocks = []
for i in range(10):
    block = turtle.Turtle(shape="square")
    block.penup()
    block.color("red")
    block.shapesize(3, 1.5)        # 60 across (up, heading east), 30 along
    block.goto(-162 + 36 * i, 0)
    blocks.append(block)
screen._live_shown()
stop = threading.Event()
threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
print("moving", flush=True)
start, redraws, step = time.monotonic(), screen._live_shapes.redraws, 0
while not stop.is_set():
    block = blocks[step % 10]
    block.sety(block.ycor() + (1 if step % 20 < 10 else -1))
    screen.update()
    step += 1
screen._live_shown()
print(json.dumps({"redraws": screen._live_shapes.redraws - redraws,
                  "seconds": time.monotonic() - start, "steps": step}), flush=True)
